#pragma once

#include <string_view>

namespace tessolan {

// What the line scanner reports, in the order it meets things on a line. The scanner knows no key
// meanings; an implementation gives them. The views are valid only during the call.
class PatchTagHandler {
public:
    virtual ~PatchTagHandler() = default;

    // A line whose first "<" is followed by "/": the name up to the first ">" or the line end.
    virtual void OnClosingTag(std::string_view name) = 0;
    // Every key, blanks folded, before its value is looked for.
    virtual void OnKey(std::string_view key) = 0;
    // Every key that did not end at ">", once its value is read.
    virtual void OnKeyValue(std::string_view key, std::string_view value) = 0;
    // The element on the line ended with "/>".
    virtual void OnSelfClosingEnd() = 0;
    // Asked while a value is read: inside a resource map a blank also ends a value (except "title").
    virtual bool InResmap() const = 0;
};

}  // namespace tessolan
