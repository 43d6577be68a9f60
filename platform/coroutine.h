#pragma once
// The coroutine library types under one name. Standard libraries that have
// coroutines only in their experimental form (the libc++ of the WebAssembly
// build) get the same names from there.

#if __has_include(<coroutine>)
#include <coroutine>
namespace hauler::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace hauler::coro
#else
#include <experimental/coroutine>
namespace hauler::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace hauler::coro
#endif
