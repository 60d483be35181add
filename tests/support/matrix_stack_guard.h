#pragma once
// Unsets the library's matrix stack when the storage a test gave it goes
// away, so that a later test in the same process never draws through a
// stack that is gone. Declare it right after the stack's storage.
#include "platform/kv/matrix_stack.h"

namespace test_support {

struct MatrixStackGuard {
    MatrixStackGuard() = default;
    MatrixStackGuard(const MatrixStackGuard&) = delete;
    MatrixStackGuard& operator=(const MatrixStackGuard&) = delete;
    ~MatrixStackGuard() { kvInitMatrixStack(nullptr, 0, 0); }
};

} // namespace test_support
