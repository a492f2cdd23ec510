// A program with one fault of each kind the checked build reports, built
// there only: the end-to-end test of the runner runs it inside a throwaway
// root and expects its report to fail the test.
//
//   sanitizer_probe heap|ub|leak
#include <climits>
#include <string_view>

// Where each leaked block is held until the next one takes its place.
char* volatile lost = nullptr;

int main(int argc, char** argv) {
  const std::string_view fault = argc > 1 ? argv[1] : "";
  if (fault == "heap") {
    volatile char* bytes = new char[4];
    bytes[argc + 2] = 1;  // one past the end
    delete[] bytes;
  }
  if (fault == "leak") {
    for (int i = 0; i < 8; ++i) lost = new char[64];
    lost = nullptr;
  }
  if (fault == "ub") {
    volatile int most = INT_MAX;
    return most + argc > 0;  // signed overflow
  }
  return 0;
}
