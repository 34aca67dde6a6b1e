#pragma once
// Names registered by static objects of the library, in the order their
// objects were made.
#include <string>
#include <vector>

namespace brisk_check {

std::vector<std::string>& Registrations();

// Adds a name; returns true, so that a static object can be made from it.
bool Register(const std::string& name);

}  // namespace brisk_check
