/*
 * Holds the registered names in one list, appended to in call order.
 */
#include "cmake/tests/Registrations.h"

namespace brisk_check {

std::vector<std::string>& Registrations() {
    // Built on first use, so static objects in other files can register before main.
    static std::vector<std::string> names;
    return names;
}

bool Register(const std::string& name) {
    Registrations().push_back(name);
    return true;
}

}  // namespace brisk_check
