#pragma once
// What a class header needs to declare its archive operation: the library's
// access class, without the library's headers.
namespace boost {
namespace serialization {
class access;
}  // namespace serialization
}  // namespace boost
