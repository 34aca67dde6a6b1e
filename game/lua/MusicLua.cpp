/*
 * Exposes the engine's music interface to Lua as the class BriskMusicInterface, binding its load,
 * play, stop, fade, query and volume operations directly, with no wrappers between script and
 * engine.
 */
#include "game/lua/MusicLua.h"

#include "engine/audio/MusicInterface.h"
#include "framework/lua/LuabindInclude.h"

namespace k7 {

void RegisterMusicLua(lua_State* L) {
    using Brisk::MusicInterface;
    // No constructor is bound, so scripts cannot create a music interface; they can only use an
    // instance handed to them.
    luabind::module(L)[
        luabind::class_<MusicInterface>("BriskMusicInterface")
            .def("LoadMusic", &MusicInterface::LoadMusic)
            .def("PlayMusic", &MusicInterface::PlayMusic)
            .def("StopMusic", &MusicInterface::StopMusic)
            .def("StopAllMusic", &MusicInterface::StopAllMusic)
            .def("FadeIn", &MusicInterface::FadeIn)
            .def("FadeInPlaying", &MusicInterface::FadeInPlaying)
            .def("FadeOut", &MusicInterface::FadeOut)
            .def("IsPlaying", &MusicInterface::IsPlaying)
            .def("SetVolume", &MusicInterface::SetVolume)
            .def("SetSongVolume", &MusicInterface::SetSongVolume)
    ];
}

}  // namespace k7
