#pragma once

#include <functional>

namespace tessolan::test {

// Runs fn in a child process without root's right to ignore file permissions (as "nobody" when the
// tests run as root) and returns fn's result. Used to test read-only files on a machine where the
// tests run as root. Always false on platforms without fork.
bool RunUnprivileged(const std::function<bool()>& fn);

}  // namespace tessolan::test
