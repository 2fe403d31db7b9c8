#pragma once

#include <utility>

namespace tessolan {

// Runs on every way out of a scope (the page area comes back also after a failure).
template <class F>
class Finally {
public:
    explicit Finally(F f) : m_f(std::move(f)) {}
    ~Finally() { m_f(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F m_f;
};

}  // namespace tessolan
