-- The functions a saved game may name, as keys with the value true: the
-- handlers of the windows that can be on the screen while a game is saved
-- (the game screen, its pause screen, the shop, the life scene, the hint
-- bubble, the name entry at the end of a game) and of the particles over the board. A saved
-- game is outside input: a window or particle read back from it that names
-- any other function is not loaded, so that a file cannot make the menu's
-- Quit or Play run by itself. A handler added to one of these windows is
-- listed here too; the menu's own handlers never are.
saved_game_functions = {
    -- the game screen
    game_update = true,
    game_key = true,
    on_god_pressed = true,
    on_game_shop = true,
    on_use_amulet = true,
    on_game_menu = true,
    -- the pause screen over the game
    pause_key = true,
    on_pause_go_on = true,
    -- the shop over the game
    shop_key = true,
    on_shop_back = true,
    on_shop_item = true,
    on_shop_item_over = true,
    on_shop_item_refused = true,
    -- the life scene between levels
    life_scene_update = true,
    on_scene_continue = true,
    -- the name entry when the game is over
    high_score_entry_update = true,
    high_score_entry_key = true,
    on_high_score_entry_ok = true,
    on_high_score_entry_name_changed = true,
}
