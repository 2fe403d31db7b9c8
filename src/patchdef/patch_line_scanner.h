#pragma once

#include <string_view>

#include "patchdef/patch_tag_handler.h"

namespace tessolan {

// Cuts one line of a patch definition file into closing tags, keys and values and reports them to
// handler. Keeps nothing from one line to the next and never fails by itself; exceptions thrown by
// the handler pass through. A "/>" ends the element even when more text follows it on the line:
// the rest of the line is not read and the element counts as self-closed.
void ScanPatchLine(std::string_view line, PatchTagHandler& handler);

}  // namespace tessolan
