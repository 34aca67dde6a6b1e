#pragma once
struct lua_State;

namespace k7 {

// The particle system as scripts use it: the emitters ("CParticleEmitter",
// "CLuaEmitter", "CLuaParamStringEmitter"), the actions ("CParticleAction"
// and its fifteen kinds), "CParticleWidget", the nodes ("CParticleNode",
// "CShapeParticleNode", "CTextParticleNode") with the functions of the same
// names that make them, and "ConvertToCParticleWidget".
//
// Nodes, actions and emitters are the program's shared objects: one a script
// makes is held by Lua under a shared owner, and a node, widget or emitter
// that takes it over shares that owner; one that has no owner to share (nil,
// or a node a script only reached by its address) is refused with a Lua
// error, so nothing ever has two owners.
void RegisterParticleLua(lua_State* L);

}  // namespace k7
