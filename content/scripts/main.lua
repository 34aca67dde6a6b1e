-- The game itself: the main menu and the levels. The program runs this file
-- once loading has finished and then calls init (this one) a second time;
-- it calls the other globals below when their moment comes.
--
-- A level: stripes of holes rise in the well, the conveyor brings shapes,
-- the player carries each shape into a hole of its kind. A stripe whose
-- holes are all filled goes away; enough of them and the next level comes,
-- with more holes per stripe, faster stripes and more kinds of shapes.
-- When the well is full the game is over. Shapes that fit nowhere go
-- through the discard door, at a small cost.

-- The shape colours of the style guide, one per shape kind.
shape_colors = {
    {232, 80, 58},   -- carnelian
    {63, 124, 240},  -- lapis
    {38, 198, 179},  -- turquoise
    {245, 197, 58},  -- sun gold
    {91, 194, 74},   -- malachite
    {160, 99, 224},  -- amethyst
    {245, 138, 46},  -- coral
    {232, 80, 58},   -- carnelian again for the eighth kind
}

MENU_MUSIC = nil
GAME_MUSIC = nil

main_menu = nil
levels = nil

-- The running game: the widgets of its screen and its rules' state.
g_game, g_player, g_area, g_pipeline, g_cursor, g_discard = nil, nil, nil, nil, nil, nil
play = nil

-- ---------------------------------------------------------------- helpers

function text_of(id)
    return string_table():GetString(id)
end

function label(window, id)
    return ConvertToCLabelWidget(window:GetWidget(id))
end

function shape_color(id)
    local c = shape_colors[(id % #shape_colors) + 1]
    return CColor(c[1], c[2], c[3])
end

-- Plays one piece of music (by constants group "menu" or "game") and stops
-- the other.
function play_music(group)
    local music = application.mMusicInterface
    if not music then return end
    local id = get_number(group, "music_id")
    if music:IsPlaying(id) then return end
    music:StopAllMusic()
    if music:LoadMusic(id, get_string(group, "music_file")) then
        music:PlayMusic(id, 0, false)
    end
end

-- The levels of the spreadsheet: one table per row with numbers by column
-- name. Without a readable sheet one built-in level keeps the game going.
LEVEL_COLUMNS = {"level", "holes", "speed", "shapes", "interval", "stripes", "bonus"}

function load_levels()
    levels = {}
    local sheet = CGameplayConfig(#LEVEL_COLUMNS)
    local ok = pcall(function() sheet:LoadConfig(get_string("game", "levels_file")) end)
    if ok then
        for r = 0, sheet:EnumConfigs() - 1 do
            local row, good = {}, true
            for c, name in ipairs(LEVEL_COLUMNS) do
                row[name] = tonumber(sheet:GetConfig(r):GetParameter(c - 1))
                if not row[name] then good = false end
            end
            if good then levels[#levels + 1] = row end
        end
    end
    if #levels == 0 then
        levels[1] = {level = 1, holes = 3, speed = 24, shapes = 4, interval = 14000, stripes = 3, bonus = 20}
    end
end

-- The row of a level; past the last row the last one holds.
function level_row(level)
    return levels[math.min(math.max(level, 1), #levels)]
end

-- ---------------------------------------------------------------- menu

function init(app, root, lua)
    if loading_window then
        root:RemoveWidget(loading_window)
        loading_window = nil
    end
    load_levels()
    -- What a saved game may call, then the shop, the amulets in play and the particles.
    lua_machine:LoadScript("scripts\\saved_functions.lua")
    lua_machine:LoadScript("scripts\\shop.lua")
    lua_machine:LoadScript("scripts\\amulets.lua")
    lua_machine:LoadScript("scripts\\particles.lua")
    lua_machine:LoadScript("scripts\\menus.lua")
    lua_machine:LoadScript("scripts\\scenes.lua")
    show_menu()
end

-- The number of the current profile's saved game, nil without one.
function saved_game()
    local profile = profile_manager():GetCurrentProfile()
    if not profile or not profile:IsSaved() then return nil end
    local name = "saves\\" .. profile:GetSaveFileNum()
    -- Only looked at: what stands there is checked when it is loaded.
    if not file_exists(name) then return nil end
    return name
end

function show_menu()
    resume_game()
    unbind()
    new_game_question = nil
    main_menu = CMainMenu(templates:GetTemplate("main_menu"), lua_machine)
    local logo = ConvertToCImageWidget(main_menu:GetWidget("logo"))
    if logo then
        -- Centred in the title cartouche (150, 74, 500 x 96).
        local r = logo:GetRect()
        logo:MoveTo(math.floor(400 - r.mWidth / 2), math.floor(122 - r.mHeight / 2))
    end
    drop_level_start_save()
    -- A game being left is saved by the state change: ask for the save after it.
    application:ChangeState(main_menu)
    local continue = ConvertToCButtonWidget(main_menu:GetWidget("continue"))
    if continue then continue:DisableButton(saved_game() == nil) end
    if on_show_menu_screens then on_show_menu_screens(main_menu) end
    play_music("menu")
end

-- Play starts a new game; a saved game of the player would be replaced, so
-- the player is asked first.
function on_menu_play(window, action, sender)
    play_sound("SOUND_CLICK")
    if saved_game() then ask_new_game() else start_new_game() end
end

function start_new_game()
    local profile = profile_manager():GetCurrentProfile()
    if profile then
        profile:ClearSave()
        profile:PrepareSave()
    end
    main_menu = nil
    application:ChangeState(CGame(templates:GetTemplate("game"), lua_machine))
    play_music("game")
end

-- The question over the main menu: "Yes" starts the new game, "No" keeps
-- the saved one.
new_game_question = nil

function ask_new_game()
    if not main_menu or new_game_question then return end
    new_game_question = CLuaWindow(templates:GetTemplate("new_game_question"), lua_machine)
    add_dialog(main_menu, new_game_question)
end

function close_new_game_question()
    if not new_game_question then return end
    if main_menu then remove_dialog(main_menu, new_game_question) end
    new_game_question = nil
end

function on_new_game_yes(window, action, sender)
    play_sound("SOUND_CLICK")
    close_new_game_question()
    start_new_game()
end

function on_new_game_no(window, action, sender)
    play_sound("SOUND_CLICK")
    close_new_game_question()
end

function new_game_question_key(window, key, modifiers)
    if key == keycodes.KEYCODE_RETURN then
        on_new_game_yes(window, "pressed", nil)
    elseif key == keycodes.KEYCODE_ESCAPE then
        on_new_game_no(window, "pressed", nil)
    end
end

-- The saved game is read at the next update, and the menu goes once it has
-- been (lua_load). Until then the button is off: a saved game that cannot be
-- read is set aside, and the menu stays with nothing to continue.
function on_menu_continue(window, action, sender)
    play_sound("SOUND_CLICK")
    local name = saved_game()
    if not name then return end
    local continue = main_menu and ConvertToCButtonWidget(main_menu:GetWidget("continue"))
    if continue then continue:DisableButton(true) end
    application:Load(name)
end

function on_menu_quit(window, action, sender)
    play_sound("SOUND_CLICK")
    application:Shutdown()
end

-- ---------------------------------------------------------------- dialogs

-- A dialog dims the whole screen behind it: a shade of the screen's size
-- lies right under it, on its layer, named after it, and takes the presses
-- that miss the dialog. It shows while the dialog shows. When a dialog comes
-- or goes, what then lies under the pointer takes it at once, without a move
-- of the mouse: the button under it lights, and once the dialog has gone, a
-- button left lit behind it (the one that opened it) goes dark.
function dialog_shade_id(dialog)
    return dialog:GetId() .. "_shade"
end

function add_dialog(parent, dialog)
    local shade = CLuaWindow(templates:GetTemplate("screen_shade"), lua_machine)
    shade:SetId(dialog_shade_id(dialog))
    shade:SetLayer(dialog:GetLayer())
    shade:Hide(not dialog:IsVisible())
    parent:AddWidget(shade)
    parent:AddWidget(dialog)
    application:RefreshPointer()
end

function show_dialog(parent, dialog, show)
    local shade = parent:GetWidget(dialog_shade_id(dialog))
    if shade then shade:Hide(not show) end
    dialog:Hide(not show)
    application:RefreshPointer()
end

function remove_dialog(parent, dialog)
    local shade = parent:GetWidget(dialog_shade_id(dialog))
    if shade then parent:RemoveWidget(shade) end
    parent:RemoveWidget(dialog)
    application:RefreshPointer()
end

-- ---------------------------------------------------------------- binding

function unbind()
    g_game, g_player, g_area, g_pipeline, g_cursor, g_discard = nil, nil, nil, nil, nil, nil
end

-- Takes the widgets of a game screen and hands them the machine.
function bind(game, player)
    g_game, g_player = game, player
    g_area = ConvertToCStripeArea(game:GetWidget("stripes"))
    g_pipeline = ConvertToCPipeline(game:GetWidget("pipeline"))
    g_cursor = ConvertToCCursor(game:GetWidget("cursor"))
    g_discard = ConvertToCDiscard(game:GetWidget("discard"))
    g_pipeline:SetLua(lua_machine)
    g_discard:SetLua(lua_machine)
    for i = 0, g_area:EnumStripes() - 1 do g_area:GetStripe(i):SetLua(lua_machine) end
    if amulets_bind then amulets_bind(game, player) end
end

-- A new game starts with a few stripes and an empty conveyor.
function init_and_start_game(game, player)
    bind(game, player)
    player:SetLevel(1)
    player:SetGlobalScore(0)
    play = {stripes_filled = 0, spawn_timer = 0, over_timer = -1, banner_timer = 0, wrong_timer = 0,
            discards = 0, bonuses = 0, inserted = 0, danger = false}
    for i = 1, get_number("game", "start_stripes") do add_stripe() end
    g_area:StartPlay()
    update_labels()
    if on_game_start_progress then on_game_start_progress(game, player) end
    save_at_level_start()
end

-- A game read back from a saved game: the widgets are there already.
function init_game(game, player)
    bind(game, player)
end

-- ---------------------------------------------------------------- saving

-- The game is saved as each level starts and as each is won, not only when
-- it is left: a kill, a crash or a power cut then loses at most the level in
-- play. The program writes it after the next update, so the save holds the
-- level as it stands once its start is done (the shop and the life scene
-- gone, its first stripe in), or the won level with its life scene up.
function save_at_level_start()
    local profile = profile_manager():GetCurrentProfile()
    if not profile or not g_game then return end
    profile:PrepareSave()
    application:Save("saves\\" .. profile:GetSaveFileNum())
end

-- A level-start save still waiting is dropped when the game is left (the
-- state change saves it as it stands then, and the save would otherwise
-- write the screen that follows) or is over (its saved game is gone).
function drop_level_start_save()
    application:Save("")
end

-- The rules' state beside a saved game, as "key=value" lines. "shop_open"
-- tells which shop showed when the game was saved (0 none, 1 the side
-- panel's, 2 the one after a level).
SAVED_KEYS = {"stripes_filled", "spawn_timer", "discards", "bonuses", "inserted", "shop_open"}

-- The text is made whole and given back to the program, which writes it as
-- `file` in one go, keeps a copy inside the saved game, and tells a failed
-- write itself (the previous save is then kept).
function lua_save(file)
    if not play then return end
    play.shop_open = shop_kind and shop_kind() or 0
    local lines = {}
    local out = {write = function(self, ...)
        for _, piece in ipairs({...}) do lines[#lines + 1] = piece end
    end}
    for _, key in ipairs(SAVED_KEYS) do
        out:write(key, "=", tostring(play[key] or 0), "\n")
    end
    if save_progress then save_progress(out) end
    return table.concat(lines)
end

-- What each number beside a saved game may be: {lowest, highest, whole}.
-- The script that saves a key gives its range here. Counts and levels are
-- whole numbers the program can hold (32 bits); a number outside its range
-- is one no game reaches, and the file holding it is damaged.
COUNT_MAX = 2147483647
SAVED_RANGES = {
    stripes_filled = {0, COUNT_MAX, true},
    -- ms towards the next stripe: a level's interval is seconds, an hour is far beyond any.
    spawn_timer = {0, 3600000, false},
    discards = {0, COUNT_MAX, true},
    bonuses = {0, COUNT_MAX, true},
    inserted = {0, COUNT_MAX, true},
    shop_open = {0, 2, true},
}

-- A number that play changes and a saved game keeps under `key` is held to
-- that key's range: a value beyond it goes to the nearer end, so that a game
-- read with a counter at the top of its range saves one that reads back.
-- nil for NaN, which no range holds.
function hold_saved(key, value)
    local range = SAVED_RANGES[key]
    if value ~= value then return nil end
    return math.max(range[1], math.min(range[2], value))
end

-- `value` + `by` (value nil counts as 0), held to the range of `key`; a sum
-- that is no number (NaN) leaves `value` as it was.
function count_up(value, by, key)
    value = value or 0
    return hold_saved(key, value + by) or value
end

-- How the value text of a saved key reads: the number, when it is one in the
-- key's range; nil when the text is no number at all (the line is passed
-- over, as any other text); false and why when it is a number (as Lua reads
-- them, or a word C writes for infinities and NaN) that is not finite or not
-- in the range. Text longer than any number in a range is not read through.
function saved_number(key, text)
    local range = SAVED_RANGES[key] or {-math.huge, math.huge, false}
    local value
    if #text <= 40 then
        value = tonumber(text)
        local word = not value and string.match(text, "^%s*[+-]?(%a+)%s*$")
        word = word and string.lower(word)
        if word == "inf" or word == "infinity" then
            value = math.huge
        elseif word == "nan" then
            value = 0 / 0
        end
    elseif string.match(string.sub(text, 1, 40), "^%s*[+-]?%.?%d") then
        value = math.huge
    end
    if value == nil then return nil end
    if value > -math.huge and value < math.huge and value >= range[1] and value <= range[2] and
       (not range[3] or value == math.floor(value)) then
        return value
    end
    local shown = #text > 24 and string.sub(text, 1, 24) .. "..." or text
    return false, string.format("%s=%s, not %s from %s to %s", key, shown, range[3] and "a whole number" or "a number",
                                tostring(range[1]), tostring(range[2]))
end

-- Reads "key = number" lines of a saved game's companion text as data: the
-- keys of `keys` found there with numbers are set in `into`; nothing in the
-- text runs, other lines are passed over. True; nil and why when a number of
-- those keys is not finite or not in its range (then `into` is left as it
-- was). A line is cut at its first "=" and only short parts of it are
-- matched, so that no line takes long, however long it is. No text (a
-- companion that is not there) reads as no lines.
function read_saved_text(text, keys, into)
    if not text then return true end
    local wanted, found = {}, {}
    for _, key in ipairs(keys) do wanted[key] = true end
    for line in string.gmatch(text, "[^\n]+") do
        local equals = string.find(line, "=", 1, true)
        local key = equals and equals <= 64 and string.match(string.sub(line, 1, equals - 1), "^%s*([%w_]+)%s*$")
        if key and wanted[key] then
            local value, why = saved_number(key, string.sub(line, equals + 1))
            if value == false then return nil, why end
            if value then found[key] = value end
        end
    end
    for key, value in pairs(found) do into[key] = value end
    return true
end

-- The same for the companion file `file`, read as a file the scripts read.
function read_saved_numbers(file, keys, into)
    return read_saved_text(read_text_file(file), keys, into)
end

-- Why a companion text would refuse its saved game when it is read back: a
-- number of a saved key that is not finite or not in its range. nil when
-- the text reads (no text reads as none). lua_load judges what it reads by
-- this, and the program judges each companion by it before a save takes the
-- place of the previous one.
function saved_text_fault(text)
    local keys = {}
    for key in pairs(SAVED_RANGES) do keys[#keys + 1] = key end
    local fine, why = read_saved_text(text, keys, {})
    if not fine then return why end
    return nil
end

-- Read as data: only known keys with numbers are taken. A number out of its
-- range refuses the saved game before anything changes: the answer tells
-- why, and the program puts back the game before the load.
function lua_load(file, root)
    local why = saved_text_fault(read_text_file(file))
    if why then return why end
    main_menu = nil
    play_music("game")
    play = {stripes_filled = 0, spawn_timer = 0, over_timer = -1, banner_timer = 0, wrong_timer = 0,
            discards = 0, bonuses = 0, inserted = 0, danger = false}
    read_saved_numbers(file, SAVED_KEYS, play)
    root_agent = root
    restore_pause(root)
    local game = ConvertToCGame(root:GetWidget("game"))
    if game then
        bind(game, g_player)
        g_cursor:UpdateCoords()
        update_labels()
        -- A banner's time is not kept with the game: one that showed when
        -- the game was left goes, or it would stay over the well for good.
        hide_banner()
        if restore_shop then restore_shop(root, play.shop_open) end
    end
    if on_game_loaded_progress then on_game_loaded_progress(file) end
    release_stripes()
end

-- The longest the stripes stand still by an amulet (ms), with room: longer
-- stills are those of the wait between levels.
LONGEST_STILL = 60000

-- Stripes that stand still for good are set going by the end of the wait
-- between levels (the life scene's Continue, then the shop after it). A
-- game read back with neither of them waiting would keep them still for
-- ever: they go on.
function release_stripes()
    if not g_area or not g_area:IsPaused() or g_area:GetPauseLeft() <= LONGEST_STILL then return end
    if progress and progress.scene_window then return end
    if shop_kind and shop_kind() == 2 then return end
    g_area:Unpause()
end

-- The saved game was refused and set aside, and the program put back the
-- screen shown before the load (`root`): what the scripts took of the
-- refused game goes, and the menu shows, with nothing left to continue.
function lua_load_refused(file, root)
    root_agent = root
    pause_window, shop, progress = nil, nil, nil
    show_menu()
end

function shutdown()
    if close_high_score_entry then close_high_score_entry() end
    if application then application.mMusicInterface:StopAllMusic() end
end

function on_switch_screen_mode()
    if g_cursor then g_cursor:UpdateCoords() end
    if options_show_mode then options_show_mode() end
end

-- ---------------------------------------------------------------- the board

-- A new stripe at the bottom of the well: as many cells as fill the well's
-- width; the level's number of them are open holes of the level's shape
-- kinds, the others hold set stones. Now and then a hole carries a bonus.
function add_stripe()
    local row = level_row(g_player:GetLevel())
    local cells = get_number("game", "cells_per_stripe")
    local speed = row.speed
    if math.random(2) == 1 then speed = -speed end
    local stripe = CStripe(speed)
    stripe:SetLua(lua_machine)
    stripe:Resize(cells * 64, 64)
    -- Which cells are open: a random choice of `holes` of them.
    local open, order = {}, {}
    for i = 1, cells do order[i] = i end
    for i = cells, 2, -1 do
        local j = math.random(i)
        order[i], order[j] = order[j], order[i]
    end
    for i = 1, math.min(row.holes, cells) do open[order[i]] = true end
    local holes = {}
    for i = 1, cells do
        local id = math.random(0, row.shapes - 1)
        local hole = CHole(id)
        hole:Resize(64, 64)
        stripe:InsertHole(hole)
        holes[i] = hole
    end
    stripe:GenerateImage()
    for i = 1, cells do
        if not open[i] then
            holes[i]:InsertShape(CShape(holes[i]:GetShapeID(), shape_color(holes[i]:GetShapeID())))
        end
    end
    if math.random(100) <= row.bonus then
        local free = {}
        for i = 1, cells do if open[i] then free[#free + 1] = holes[i] end end
        if #free > 0 then
            free[math.random(#free)]:SetBonus(CBonus(300, 300, get_number("game", "bonus_lifetime"), "coin"))
        end
    end
    g_area:InsertStripe(stripe)
end

-- The next shape for the conveyor: mostly one that has a free hole.
function next_shape_id()
    local row = level_row(g_player:GetLevel())
    if math.random(100) <= 75 then
        local wanted = {}
        for id = 0, row.shapes - 1 do
            if g_area:CountFreeHoles(id) > 0 then wanted[#wanted + 1] = id end
        end
        if #wanted > 0 then return wanted[math.random(#wanted)] end
    end
    return math.random(0, row.shapes - 1)
end

function fill_pipeline()
    local size = get_number("game", "pipeline_size")
    while g_pipeline:EnumShapes() + (g_cursor:GetShape() and 1 or 0) < size do
        local id = next_shape_id()
        local shape = CShape(id, shape_color(id))
        shape:MoveTo(0, 0)
        g_pipeline:AddShape(shape)
    end
end

function update_labels()
    if not g_game or not g_player then return end
    local score = label(g_game, "score")
    if score then score:SetText(tostring(g_player:GetGlobalScore())) end
    local level = label(g_game, "level")
    if level then level:SetText(text_of(51) .. " " .. g_player:GetLevel()) end
    local coins = label(g_game, "coins")
    if coins then coins:SetText(text_of(57) .. ": " .. g_player:GetCoins()) end
end

function add_score(points)
    g_player:SetGlobalScore(math.max(0, g_player:GetGlobalScore() + points))
    update_labels()
end

-- The banner's gold letters stand on a dark band ("banner_back"), as wide as
-- the text with a margin at each end and as tall as the banner's box, so
-- that they read over any board. Both fade out together, with one alpha,
-- over the banner's last BANNER_FADE ms: letters that faded first would
-- leave a dark ghost of themselves in the band, and letters without their
-- band would lie bare on the board. A game saved before the band came has
-- none: its banner shows without one. A new level's banner shows its text
-- as the celebration's particle (scripts\particles.lua), which stands in for
-- the label: it fades and goes with the band too.
BANNER_MARGIN = 40
BANNER_FADE = 300
LEVEL_BANNER_TIME = 2000

function banner_back()
    local widget = g_game and g_game:GetWidget("banner_back")
    return widget and ConvertToCImageWidget(widget)
end

-- The band for a text `width` pixels wide, centred on the banner's box.
function fit_banner_back(width)
    local back, banner = banner_back(), label(g_game, "banner")
    if not back or not banner then return end
    local r = banner:GetRect()
    local w = math.floor(math.min(r.mWidth, width + 2 * BANNER_MARGIN))
    back:Resize(w, r.mHeight)
    back:MoveTo(r.mX + math.floor((r.mWidth - w) / 2), r.mY)
end

function set_banner_alpha(alpha)
    local a = math.max(0, math.min(255, math.floor(alpha * 255 + 0.5)))
    local banner, back = label(g_game, "banner"), banner_back()
    if banner then banner:SetColor(CColor(255, 255, 255, a)) end
    if back then back:GetImage():SetColor(CColor(255, 255, 255, a)) end
    if play and play.level_text then play.level_text:SetColor(CColor(255, 255, 255, a)) end
end

-- The level's text shows in the banner's place (its particle lives until
-- the banner goes).
function show_level_text(node)
    if play then play.level_text = node end
end

-- The level's celebration ends with its banner, or when another banner
-- takes the band. A saved game keeps the particles but not the banner's
-- time: the celebration read back with it goes too, or its text would stay
-- without its band.
function end_level_text()
    if play then play.level_text = nil end
    local celebration = g_game and g_game:GetWidget("level_particles")
    if celebration and celebration:GetParent() then g_game:RemoveWidget(celebration) end
end

function banner_text_width(text)
    local font = CFont("FONT_TITLE"):GetFont()
    return font and font:StringWidth(text) or 0
end

function show_banner(text, ms)
    local banner = label(g_game, "banner")
    if not banner then return end
    end_level_text()
    banner:SetText(text)
    banner:Hide(false)
    play.banner_timer = ms
    place_banner()
    fit_banner_back(banner_text_width(text))
    local back = banner_back()
    if back then back:Hide(false) end
    set_banner_alpha(1)
end

function hide_banner()
    local banner, back = label(g_game, "banner"), banner_back()
    end_level_text()
    if banner then banner:Hide(true) end
    if back then back:Hide(true) end
    set_banner_alpha(1)
end

-- The banner lies across the middle of the well, unless a hint bubble (with
-- its arrow) lies there: then just below the bubble, or above it when the
-- well has no room below, so that neither hides the other.
BANNER_GAP = 8
HINT_ARROW_REACH = 20

function place_banner()
    local banner = label(g_game, "banner")
    if not banner or not g_area then return end
    local well, home = g_area:GetRect(), banner:GetRect()
    local h = home.mHeight
    local y = well.mY + math.floor((well.mHeight - h) / 2)
    local bubble = progress and progress.hint
    if bubble then
        local b = bubble:GetRect()
        local top, bottom = b.mY - HINT_ARROW_REACH, b.mY + b.mHeight + HINT_ARROW_REACH
        local across = b.mX < home.mX + home.mWidth and home.mX < b.mX + b.mWidth
        if across and y < bottom and top < y + h then
            if bottom + BANNER_GAP + h <= well.mY + well.mHeight then
                y = bottom + BANNER_GAP
            elseif top - BANNER_GAP - h >= well.mY then
                y = top - BANNER_GAP - h
            end
        end
    end
    banner:MoveTo(home.mX, y)
    local back = banner_back()
    if back then back:MoveTo(back:GetRect().mX, y) end
end

function game_update(window, elapsed)
    space_clock = space_clock + elapsed
    if not play or not g_area then return end
    if g_game:IsPaused() then return end
    if play.banner_timer > 0 then
        play.banner_timer = play.banner_timer - elapsed
        if play.banner_timer <= 0 then
            hide_banner()
        elseif play.banner_timer < BANNER_FADE then
            set_banner_alpha(play.banner_timer / BANNER_FADE)
        end
    end
    if play.wrong_timer > 0 then play.wrong_timer = play.wrong_timer - elapsed end
    if update_progress and update_progress(elapsed) then return end
    if play.over_timer >= 0 then
        play.over_timer = play.over_timer - elapsed
        if play.over_timer < 0 then
            play = nil
            show_menu()
        end
        return
    end
    fill_pipeline()
    if not g_area:IsPlaying() or g_area:IsPaused() then return end
    play.spawn_timer = count_up(play.spawn_timer, elapsed, "spawn_timer")
    if play.spawn_timer >= level_row(g_player:GetLevel()).interval then
        play.spawn_timer = 0
        if g_area:EnumStripes() >= get_number("game", "max_stripes") then
            game_over()
            return
        end
        add_stripe()
    end
    local danger = g_area:EnumStripes() >= get_number("game", "max_stripes") - 1
    if danger and not play.danger then play_sound("sound_danger") end
    play.danger = danger
end

-- The well is full: the stripes slide out, the banner shows, and after a
-- while the menu comes back. The saved game is gone.
function game_over()
    g_area:StopFlash(true)
    g_area:EndPlay()
    g_cursor:ClearShape()
    g_pipeline:HideShapes(500)
    show_banner(text_of(53), get_number("game", "over_time") + 1000)
    play.over_timer = get_number("game", "over_time")
    g_game:SetNeedSaving(false)
    drop_level_start_save()
    local profile = profile_manager():GetCurrentProfile()
    if profile then profile:ClearSave() end
    if on_game_over_screens then on_game_over_screens() end
end

-- A game over whose score asks for the player's name (scripts\menus.lua):
-- the screen stays until the name is given, also while the banner still
-- shows and the name entry waits hidden.
function name_entry_pending()
    return menus ~= nil and menus.entry ~= nil
end

function on_game_menu(window, action, sender)
    if name_entry_pending() then return end
    play_sound("SOUND_CLICK")
    show_menu()
end

function game_key(window, key, modifiers)
    if g_game and g_game:IsPaused() then return end
    if name_entry_pending() then return end
    if key == keycodes.KEYCODE_SPACE then
        if space_pressed() then pause_game() end
    elseif key == keycodes.KEYCODE_ESCAPE then
        show_menu()
    end
end

-- ---------------------------------------------------------------- the pause

-- Space stops the game and covers the board (template "pause_screen"): no
-- time passes for the stripes, and nothing on the board can be seen or
-- played until Space (or "Go on") lets the game go on where it stood. The
-- time to the next stripe runs only while the board shows, so no rhythm of
-- presses wins time. Escape leaves for the menu; show_menu lets the game go
-- on first, so that it is saved as it plays.
pause_window = nil

-- A held key repeats many times a second: a Space that comes within this
-- time (ms) of the one before (taken or not) is the held key's repeat and
-- changes nothing, so that holding Space does not flicker the board. The
-- clock runs with the game's updates, paused or not.
SPACE_REPEAT_GAP = 100
space_clock, last_space = 0, nil

function space_pressed()
    local fresh = last_space == nil or space_clock - last_space >= SPACE_REPEAT_GAP
    last_space = space_clock
    return fresh
end

-- A level in play, not between levels: the game can stop.
function can_pause()
    return level_in_play ~= nil and level_in_play() and not (progress and progress.between_levels)
end

function pause_game()
    if pause_window or not can_pause() then return end
    pause_window = CLuaWindow(templates:GetTemplate("pause_screen"), lua_machine)
    add_dialog(root_agent, pause_window)
    g_game:SetPause(true)
    g_game:Disable(true)
    if on_game_paused_progress then on_game_paused_progress(true) end
    play_sound("SOUND_CLICK")
end

function resume_game()
    local window = pause_window
    if not window then return end
    pause_window = nil
    remove_dialog(root_agent, window)
    if not g_game then return end
    -- Enabling the game enables all its widgets: the scripts disable again
    -- the ones they keep click-through.
    g_game:Disable(false)
    if on_game_enabled_progress then on_game_enabled_progress() end
    if on_game_paused_progress then on_game_paused_progress(false) end
    g_game:SetPause(false)
end

function pause_key(window, key, modifiers)
    if key == keycodes.KEYCODE_SPACE then
        if space_pressed() then resume_game() end
    elseif key == keycodes.KEYCODE_ESCAPE then
        show_menu()
    end
end

function on_pause_go_on(window, action, sender)
    play_sound("SOUND_CLICK")
    resume_game()
end

-- A game saved while it stood paused (the program was closed) comes back
-- paused, under its pause screen. A pause screen on its way out when the
-- game was saved (no longer held) goes at the next update by itself.
function restore_pause(root)
    local window = root:GetWidget("pause_screen")
    pause_window = window and window:GetParent() and ConvertToCLuaWindow(window) or nil
end

-- ---------------------------------------------------------------- input

-- A press on a shape of the conveyor: the shape goes onto the cursor, and
-- the holes it fits flash.
function on_pickup_shape(pipeline, shape)
    if not play or play.over_timer >= 0 or g_cursor:GetShape() then return end
    pipeline:RemoveShape(shape)
    shape:OnPickupShape()
    g_cursor:SetShape(shape)
    play_sound("SOUND_PICKUP")
    g_area:FlashHoles(get_number("game", "flash_time"), get_number("game", "flash_period"),
                      get_color("game", "flash_color_a"), get_color("game", "flash_color_b"))
    g_area:ChangeFlashID(shape:GetShapeID())
end

-- A press or a release over a hole: the carried shape goes in when it fits.
function on_insert_shape_in_stripe(stripe, hole)
    if not play then return end
    local shape = g_cursor:GetShape()
    if not shape or not hole:Empty() then return end
    if not shape:IsEqualID(hole:GetShapeID()) then
        if play.wrong_timer <= 0 then play_sound("SOUND_WRONG") end
        play.wrong_timer = 300
        return
    end
    local bonus = hole:GetBonus()
    local hasBonus = bonus and bonus:IsEnabled()
    if not hole:InsertShape(shape) then return end
    shape:OnInsertShape()
    g_cursor:ClearShape()
    g_area:StopFlash(true)
    play.inserted = count_up(play.inserted, 1, "inserted")
    local level = g_player:GetLevel()
    add_score(get_number("game", "score_per_shape") * level)
    play_sound("SOUND_DROP")
    if hasBonus then
        play.bonuses = count_up(play.bonuses, 1, "bonuses")
        g_player:AddCoins(get_number("game", "coins_per_bonus"))
        add_score(get_number("game", "score_per_bonus"))
        play_sound("SOUND_COIN")
        if amulets_on_bonus then amulets_on_bonus(hole) end
    end
    if stripe:IsFullStripe() then stripe_filled(stripe) end
end

function stripe_filled(stripe)
    if amulets_on_stripe_filled then amulets_on_stripe_filled(stripe) end
    g_area:RemoveStripe(stripe)
    play.stripes_filled = count_up(play.stripes_filled, 1, "stripes_filled")
    add_score(get_number("game", "score_per_stripe") * g_player:GetLevel())
    play_sound("SOUND_FILL")
    if on_stripe_filled_progress then on_stripe_filled_progress(stripe) end
    local row = level_row(g_player:GetLevel())
    if play.stripes_filled >= row.stripes then
        play.stripes_filled = 0
        g_player:SetLevel(g_player:GetLevel() + 1)
        g_player:AddCoins(get_number("game", "coins_per_level"))
        update_labels()
        play_sound("SOUND_LEVEL_UP")
        local level = g_player:GetLevel()
        if amulets_on_level_up then amulets_on_level_up(level) end
        -- With a life scene between the levels, the new level starts (and is
        -- celebrated) once the scene and the shop after it are done; the
        -- game is saved as it stands with the level won, so that a kill on
        -- the scene does not take the level back.
        if on_level_done_progress and on_level_done_progress(level) then
            save_at_level_start()
        else
            level_started(level)
        end
    end
    if g_area:EnumStripes() == 0 then
        add_stripe()
        play.spawn_timer = 0
    end
end

-- A new level is being played: its number and stars show over the board.
function level_started(level)
    show_banner(text_of(51) .. " " .. level, LEVEL_BANNER_TIME)
    if particles_level_celebration then particles_level_celebration(level, LEVEL_BANNER_TIME) end
    save_at_level_start()
end

-- A press on the discard door while a shape is carried and the door is
-- ready: the shape goes through it, and the score pays for it.
function on_discard_mouse_down()
    if not play or play.over_timer >= 0 then return end
    local shape = g_cursor:GetShape()
    if not shape then return end
    if not g_discard:IsReady() then
        play_sound("SOUND_WRONG")
        return
    end
    g_cursor:ClearShape()
    g_area:StopFlash(true)
    g_discard:DiscardShape(shape)
    g_discard:Pause()
    play.discards = count_up(play.discards, 1, "discards")
    add_score(-get_number("game", "discard_penalty"))
    play_sound("SOUND_DISCARD")
end

function on_discard_mouse_up()
end
