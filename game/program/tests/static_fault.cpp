// A program whose static registrar faults before main() runs, linked with the
// program's early crash handler (EarlyCrashHandler.cpp): the fault must leave
// its report. main() installs the handler as the program's own does.
#include "engine/services/CrashHandler.h"

namespace {

int* volatile gNowhere = nullptr;

struct FaultingRegistrar {
    __attribute__((noinline, no_sanitize("null"))) FaultingRegistrar() {
        *gNowhere = 1;
        asm volatile("" ::: "memory");
    }
};

FaultingRegistrar gRegistrar;

}  // namespace

int main() {
    Brisk::CrashHandler::Install();
    return 0;
}
