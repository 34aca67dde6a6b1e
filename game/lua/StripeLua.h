#pragma once
struct lua_State;

namespace k7 {

// The stripes: "CStripeArea" (made by templates only), "CStripe" (made from
// a speed), "CBonus" (base "CImageWidget"; made from fade-in, fade-out,
// lifetime and bonus id, or from nothing) and "CHole" (made from a shape id),
// each held by the program's shared owner, with "ConvertToCStripeArea". A
// stripe, hole or bonus a script gets back from them is the program's own
// object under its owner.
void RegisterStripeLua(lua_State* L);

}  // namespace k7
