// Linked into the GoogleTest programs of a build with RANGEDRAW_SKIPS_FAIL:
// a test that skips ends its program with status 1 before GoogleTest
// prints "[  SKIPPED ]", the words by which ctest would count it as
// skipped, so that the skip fails the test as any other would.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

class SkipsFail : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (result.skipped()) {
      static_cast<void>(
          std::fputs("a skipped test fails in this build (RANGEDRAW_SKIPS_FAIL)\n", stderr));
      std::_Exit(1);
    }
  }
};

// Appended after GoogleTest's own printer, which has shown the skip's
// reason by then.
bool appendSkipsFail() noexcept {
  auto* listener = new (std::nothrow) SkipsFail;
  if (listener == nullptr) {
    std::abort();
  }
  // GoogleTest owns it from here.
  testing::UnitTest::GetInstance()->listeners().Append(listener);
  return true;
}

const bool appended = appendSkipsFail();

}  // namespace
