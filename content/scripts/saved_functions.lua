-- What a saved game may hold: the windows that can be on the screen while a
-- game is saved (the game screen, its pause screen, the shop, the life
-- scene, a hint bubble, and the shades behind the dialogs), where each of
-- them stands, and the functions each may name in each role. A saved game
-- is outside input: one that holds any other window, a window in another
-- place, or a window or particle naming any other function (or a listed one
-- in another role) is not loaded, so that a file cannot make the menu's
-- Quit or Play run by itself, nor lock the player in a screen without a way
-- out. A handler added to one of these windows is listed here too; the
-- menus' own handlers never are.
--
-- Each window is listed by its id, in the place where it stands:
--   class = "CLuaWindow"      the class it is made with (CLuaWindow when left out)
--   update = "function"       its update handler
--   key = "function"          its key handler
--   generic = "function"      its generic action handler
--   actions = {pressed = {"function", ...}}   the handlers of each action
--   windows = {...}           the windows that stand in it, in the same form
--   parts = {id = "CClass"}   the widgets a saved window of this id holds as
--                             its own children, each of its class (or one
--                             derived from it): those the scripts take up
--                             when the game is read back
--   exits = {id = "function"} buttons that lead out of it: each is shown,
--                             usable and on the screen, and its press calls
--                             the function
--   pauses = true             while it stands in the root, the game screen
--                             stands paused (and disabled) under it
--   stills = true             while it stands, the stripes of the game's well
--                             may stand still for as long as it stays (its
--                             close sets them going again)
--   shade = "id"              the window that comes and goes with it: it
--                             shows only where this window stands
-- The entries at the top stand in the root, over the whole screen. A saved
-- game whose Escape would reach no way out (a window over the screen that
-- takes the keys and has no key handler, a paused game with nothing over it
-- that lets it go on, a shade shown without its dialog) is not loaded either, nor
-- one whose well is not in play (its stripes stopped as at the game's end,
-- or standing still longer than an amulet stills them with no window over
-- them that sets them going).
saved_game_windows = {
    -- the game screen
    game = {
        class = "CGame",
        update = "game_update",
        key = "game_key",
        actions = {pressed = {"on_god_pressed", "on_game_shop", "on_use_amulet", "on_game_menu"}},
        -- what bind() takes up, and the way back to the menu
        parts = {stripes = "CStripeArea", pipeline = "CPipeline", cursor = "CCursor", discard = "CDiscard",
                 menu = "CButtonWidget"},
        exits = {menu = "on_game_menu"},
        windows = {
            -- the life scene between levels, over its shade; the stripes
            -- stand still under it until its Continue
            life_scene_screen = {update = "life_scene_update", actions = {pressed = "on_scene_continue"},
                                 stills = true},
            life_scene_screen_shade = {},
            -- a hint bubble over the board
            hint_bubble = {class = "CFlashHintWidget"},
        },
    },
    -- the pause screen over the game, over its shade
    pause_screen = {key = "pause_key", pauses = true, shade = "pause_screen_shade",
                    actions = {pressed = "on_pause_go_on"}},
    pause_screen_shade = {},
    -- the shop over the game, over its shade; after a level the stripes
    -- stand still until its Back starts the next one
    shop_window = {
        key = "shop_key",
        pauses = true,
        stills = true,
        shade = "shop_window_shade",
        actions = {
            pressed = {"on_shop_back", "on_shop_item"},
            over = "on_shop_item_over",
            disabled = "on_shop_item_refused",
        },
    },
    shop_window_shade = {},
}

-- The functions that particles read back from a saved game may call: those
-- of a particle's Lua action and of a Lua emitter. The effects of
-- scripts\particles.lua call none.
saved_particle_functions = {
    actions = {},
    emitters = {},
}
