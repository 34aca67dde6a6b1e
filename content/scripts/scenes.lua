-- The player's standing with the gods, the life scenes between levels and
-- the hints. scripts\main.lua loads this file in its init and calls the
-- hooks below where the game's events happen:
--   on_game_start_progress(game, player)   a new game has started
--   on_game_loaded_progress(file)           a saved game was read back (after lua_load's own keys)
--   save_progress(out)                      lua_save writes its keys: add ours (and the
--                                           hints file, when it could not be written)
--   update_progress(elapsed)                each update; true while play waits between levels
--   on_stripe_filled_progress(stripe)       a stripe was filled
--   on_level_done_progress(level)           the player has reached `level`; true when the
--                                           life scene shows (main.lua's level_started then
--                                           runs once the scene and the shop are done)
--
-- Satisfaction: each level starts with the people half content; filled
-- stripes and gifts to the god raise it, time lets it sink. The god's
-- picture follows it (grey and flashing when low), and what the level ends
-- with is added to the player's overall satisfaction. Gifts count at once.
--
-- Hints seen are kept per player in "saves\hints.txt" (a line "<bits><TAB><name>"
-- for each player), and with the saved game: a saved game is deleted when a
-- new game starts, and the hints must not come back for the same player.

progress = nil
g_god_place, g_glow_god = nil, nil

HINTS = {first_shape = 1, first_coin = 2, first_stripe = 4, first_god = 8, first_amulet = 16}
HINTS_FILE = "saves/hints.txt"
PROGRESS_KEYS = {"sat_level", "sat_added", "scene_reached", "hints_seen", "scene_pending", "scene_level"}
GIFT_NAMES = {[0] = 205, [1] = 206, [2] = 207}

local function number(name) return get_number("progress", name) end

HINTS_ALL = 0
for _, bit in pairs(HINTS) do HINTS_ALL = HINTS_ALL + bit end

-- What the saved game's keys may be (scripts\main.lua reads them): the
-- meter runs from 0 to 100; gifts add tens a level; a life scene is pending
-- or not; levels are counts.
SAVED_RANGES.sat_level = {0, 100, false}
SAVED_RANGES.sat_added = {0, 1000000, false}
SAVED_RANGES.scene_reached = {0, COUNT_MAX, true}
SAVED_RANGES.hints_seen = {0, HINTS_ALL, true}
SAVED_RANGES.scene_pending = {0, 1, true}
SAVED_RANGES.scene_level = {0, COUNT_MAX, true}

-- Hint sets are numbers of bits (the saved game's values are numbers). Only
-- the bits of whole numbers from 0 to 2^53 count (a double holds no others),
-- so that every call ends, whatever it is given.
local function bits_of(set)
    if not (set >= 0 and set < 2 ^ 53) then return 0 end
    return math.floor(set)
end
function has_bit(set, bit) return math.floor(bits_of(set) / bit) % 2 == 1 end
function with_bits(set, other)
    local result, bit = 0, 1
    set, other = bits_of(set), bits_of(other)
    while set > 0 or other > 0 do
        if set % 2 == 1 or other % 2 == 1 then result = result + bit end
        set, other, bit = math.floor(set / 2), math.floor(other / 2), bit * 2
    end
    return result
end

function new_progress()
    return {sat_level = number("start_satisfaction"), sat_added = 0, scene_reached = 0, hints_seen = 0,
            scene_pending = 0, scene_level = 0, between_levels = false, hint_queue = {}, hint_timer = 0,
            hint_gap = 0, hint = nil, hint_follow = nil, hint_bubbles = {}, scene_window = nil, melt_target = 0,
            shown_god = nil}
end

-- ---------------------------------------------------------------- scenes and gods

-- The scene id for a level: rows "scene_<n>" = "<first level> <scene id>".
function scene_for_level(level)
    local best = nil
    for i = 1, 50 do
        local row = get_string("life_scenes", "scene_" .. i)
        if row == "" then break end
        local from, id = string.match(row, "^%s*(%d+)%s+(%S+)%s*$")
        if from and tonumber(from) <= level then best = id end
    end
    return best
end

function scene_definition(level)
    local id = scene_for_level(level)
    if not id then return nil end
    return scene_loader():GetScene(id)
end

-- Shows the god of the level's scene (when it is not the one shown already).
function show_level_god(level)
    local scene = scene_definition(level)
    if not g_god_place or not scene or scene.god_image == "" then return end
    if progress.shown_god ~= scene.god_image then
        progress.shown_god = scene.god_image
        g_god_place:ShowGod(scene.god_image, number("god_show_time"))
    end
    g_god_place:StartLevel()
end

-- A game saved before the gods came has no god widgets: it plays without them.
function bind_progress(game)
    local place, glow = game:GetWidget("god_place"), game:GetWidget("god_glow")
    g_god_place = place and ConvertToCGodPlace(place)
    g_glow_god = glow and ConvertToCGlowGodWidget(glow)
    update_gift_label()
end

-- Each gift's count stands beside its picture. A game saved before the
-- pictures came has only the one line: it lists the counts after the caption.
function update_gift_label()
    if not g_game or not g_player then return end
    local line = text_of(203) .. ":"
    local counted = false
    for kind = 0, 2 do
        local count = g_player:GetGiftCount(kind)
        line = line .. " " .. count
        local widget = g_game:GetWidget("gift_count_" .. kind)
        if widget then
            ConvertToCLabelWidget(widget):SetText(tostring(count))
            counted = true
        end
    end
    local gifts = label(g_game, "gifts")
    if gifts and not counted then gifts:SetText(line) end
end

function raise_satisfaction(amount)
    progress.sat_level = math.max(0, math.min(100, progress.sat_level + amount))
end

-- A press on the god offers the first gift the player holds.
function on_god_pressed(window, action, sender)
    if not progress or not g_player or progress.between_levels then return end
    for kind = 0, 2 do
        local count = g_player:GetGiftCount(kind)
        if count > 0 then
            local value = number("gift_satisfaction_" .. kind)
            g_player:SetGiftCount(kind, count - 1)
            g_player:AddLevelSatisfaction(value)
            progress.sat_added = count_up(progress.sat_added, value, "sat_added")
            raise_satisfaction(value)
            if g_god_place then g_god_place:Highlight(number("gift_highlight_time")) end
            if g_glow_god then g_glow_god:Flash(number("stripe_glow_time"), false) end
            play_sound("SOUND_COIN")
            show_banner(text_of(GIFT_NAMES[kind]) .. " " .. text_of(204), 1500)
            update_gift_label()
            return
        end
    end
    play_sound("SOUND_WRONG")
    show_banner(text_of(208), 1500)
end

-- ---------------------------------------------------------------- the game's events

function on_game_start_progress(game, player)
    progress = new_progress()
    progress.hints_seen = read_player_hints()
    bind_progress(game)
    show_level_god(player:GetLevel())
    if g_god_place then g_god_place:SetSatisfaction(progress.sat_level) end
end

function on_game_loaded_progress(file)
    progress = new_progress()
    read_saved_numbers(file, PROGRESS_KEYS, progress)
    progress.hints_seen = with_bits(progress.hints_seen, read_player_hints())
    if not g_game then return end
    -- What showed over the board when the game was saved is built again
    -- (what was on its way out then goes by itself at the next update).
    for _, id in ipairs({"life_scene_screen", "life_scene_screen_shade", "hint_bubble"}) do
        local old = g_game:GetWidget(id)
        if old and old:GetParent() then g_game:RemoveWidget(old) end
    end
    bind_progress(g_game)
    progress.shown_god = nil
    local scene = scene_definition(math.max(1, g_player:GetLevel() - progress.scene_pending))
    if scene then progress.shown_god = scene.god_image end
    if progress.scene_pending ~= 0 then open_life_scene(progress.scene_level) end
end

function save_progress(out)
    write_unwritten_hints()
    if not progress then return end
    for _, key in ipairs(PROGRESS_KEYS) do
        out:write(key, "=", string.format("%.3f", progress[key] or 0), "\n")
    end
end

function on_stripe_filled_progress(stripe)
    if not progress then return end
    raise_satisfaction(number("stripe_satisfaction"))
    if g_glow_god then g_glow_god:Flash(number("stripe_glow_time"), false) end
    want_hint("first_stripe", god_spots, true)
end

-- The level is done: its satisfaction joins the player's, the life scene shows.
function on_level_done_progress(level)
    if not progress then return end
    local finished = level - 1
    g_player:AddLevelSatisfaction(progress.sat_level - progress.sat_added)
    progress.sat_added = progress.sat_level
    progress.scene_pending = 1
    progress.scene_level = hold_saved("scene_level", finished) or 0
    open_life_scene(finished)
    return true
end

function open_life_scene(finished)
    progress.between_levels = true
    close_hint()
    drop_event_hints()
    -- A scene opened again for a game read back finds the stripes still
    -- already: its wait is not added to the one they keep.
    local waiting = g_area:IsPaused() and g_area:GetPauseLeft() > LONGEST_STILL
    if g_area:IsPlaying() and not waiting then g_area:Pause(get_number("game", "pause_ramp"), 1000000000) end
    if g_god_place then g_god_place:EndLevel() end
    local window = CLuaWindow(templates:GetTemplate("life_scene_screen"), lua_machine)
    add_dialog(g_game, window)
    progress.scene_window = window
    label(window, "title"):SetText(string.format("%s %d: %s", text_of(51), finished, text_of(200)))
    local scene = ConvertToCLifeScene(window:GetWidget("scene"))
    local definition = scene_definition(finished)
    if scene and definition then scene:ShowScene(definition, true) end
    -- Behind the floors while they slide in: the scene's backdrop.
    local back, id = window:GetWidget("scene_back"), scene_for_level(finished)
    if back and id then ConvertToCImageWidget(back):SetImage("IMAGE_SCENE_" .. string.upper(id) .. "_BACK") end
    local meter = ConvertToCSatisfactionView(window:GetWidget("satisfaction"))
    if meter then
        -- The meter counts up from empty, also in the frame drawn before its
        -- first update.
        meter:SetSatisfaction(0, true)
        meter:ShowSatisfaction(number("meter_show_time"), progress.sat_level)
    end
    label(window, "sat_value"):SetText(string.format("%d %%", math.floor(progress.sat_level + 0.5)))
    -- The more content the people, the more of the scene comes alive.
    progress.melt_target = math.floor(progress.sat_level / 100 * number("scene_floors") + 0.5)
    progress.scene_reached = hold_saved("scene_reached", math.max(progress.scene_reached, finished))
end

-- The scene's own update: once it has arrived, its floors come alive one by one.
function life_scene_update(window, elapsed)
    local scene = ConvertToCLifeScene(window:GetWidget("scene"))
    if not scene or not progress then return end
    if scene:GetState() == 0 and scene:GetMeltCount() < progress.melt_target and not scene:IsAllMelted() then
        scene:Melt()
    end
end

function on_scene_continue(window, action, sender)
    play_sound("SOUND_CLICK")
    if not progress or not progress.scene_window then return end
    remove_dialog(g_game, progress.scene_window)
    progress.scene_window = nil
    progress.scene_pending = 0
    if open_shop then open_shop(start_next_level_progress) else start_next_level_progress() end
end

-- The next level starts: play goes on, the god greets it with a flash and
-- the level is celebrated.
function start_next_level_progress()
    if not progress or not g_player then return end
    progress.between_levels = false
    progress.sat_level = number("start_satisfaction")
    progress.sat_added = 0
    if g_area and g_area:IsPaused() then g_area:Unpause() end
    show_level_god(g_player:GetLevel())
    if g_glow_god then g_glow_god:Flash(number("level_flash_time"), false) end
    update_gift_label()
    if level_started then level_started(g_player:GetLevel()) end
end

function update_progress(elapsed)
    if not progress or not g_area then return false end
    if progress.between_levels then return true end
    if g_area:IsPlaying() and not g_area:IsPaused() then
        raise_satisfaction(-number("satisfaction_decay") * elapsed / 1000)
    end
    if g_god_place then g_god_place:SetSatisfaction(progress.sat_level) end
    watch_for_hints()
    update_hints(elapsed)
    return false
end

-- ---------------------------------------------------------------- hints

function hints_enabled()
    local profile = profile_manager():GetCurrentProfile()
    return profile == nil or profile:IsHintsEnabled()
end

function hint_seen(name)
    return has_bit(progress.hints_seen, HINTS[name])
end

-- Queues a hint unless the player has seen it; `where(bubble)` gives the
-- spots it may point at, best first, for that bubble (nil when the thing
-- has gone). A hint about something that has just happened (`event` true: a
-- stripe filled) goes before the others and shows within "hint_event_wait"
-- of it, or not at all: it stays unseen and comes the next time the thing
-- happens, never later, when it would seem to be about something else. With
-- `follow` the bubble moves with what it points at while it shows.
function want_hint(name, where, event, follow)
    if hint_seen(name) or not hints_enabled() then return end
    for _, queued in ipairs(progress.hint_queue) do
        if queued.name == name then
            if event then queued.expires = number("hint_event_wait") end
            return
        end
    end
    local hint = {name = name, where = where, follow = follow}
    if event then
        hint.expires = number("hint_event_wait")
        table.insert(progress.hint_queue, 1, hint)
    else
        progress.hint_queue[#progress.hint_queue + 1] = hint
    end
end

-- The hints about what has just happened go: their moment has passed.
function drop_event_hints()
    local kept = {}
    for _, queued in ipairs(progress.hint_queue) do
        if not queued.expires then kept[#kept + 1] = queued end
    end
    progress.hint_queue = kept
end

-- A hint's bubble never lies over the stripes' cells (the holes and stones
-- the player plays on), which it would hide while it shows: it points at its
-- thing from over the conveyor, the side panel or the well's free part. A
-- hint none of whose spots leaves its bubble clear of them waits.

-- Whether a rectangle on the screen lies clear of the cells of every stripe
-- (the part of each that the well shows).
function clear_of_stripes(x, y, w, h)
    if not g_area then return true end
    local at, well = g_area:GetAbsPos(), g_area:GetRect()
    for i = 0, g_area:EnumStripes() - 1 do
        local stripe = g_area:GetStripe(i)
        local p, r = stripe:GetAbsPos(), stripe:GetRect()
        local left, top = math.max(p.x, at.x), math.max(p.y, at.y)
        local right = math.min(p.x + r.mWidth, at.x + well.mWidth)
        local bottom = math.min(p.y + r.mHeight, at.y + well.mHeight)
        if left < right and top < bottom and x < right and left < x + w and y < bottom and top < y + h then
            return false
        end
    end
    return true
end

-- Points the bubble at the first of `spots` ({x, y} each) that leaves it
-- clear of the stripes and gives that spot; nil when none does (the bubble
-- then points at the last one tried).
function place_hint(bubble, spots)
    for _, spot in ipairs(spots) do
        bubble:PointHintTo(spot[1], spot[2])
        local r = bubble:GetRect()
        if clear_of_stripes(r.mX, r.mY, r.mWidth, r.mHeight) then return spot end
    end
    return nil
end

-- The god's left flank, low enough that the bubble (left of and above the
-- spot) stays clear of the Menu and Shop buttons above the god.
function god_point()
    if not g_god_place then return nil end
    local p, r = g_god_place:GetAbsPos(), g_god_place:GetRect()
    return p.x + r.mWidth / 2 - 32, p.y + r.mHeight * 0.6
end

-- Spots down the god's left flank from there to its feet: the bubble lies
-- over the well's right side, where the stripes leave room for it.
function god_spots(bubble)
    local x, y = god_point()
    if not x then return nil end
    local p, r = g_god_place:GetAbsPos(), g_god_place:GetRect()
    local spots, feet = {}, p.y + r.mHeight - 4
    while y <= feet do
        spots[#spots + 1] = {x, y}
        y = y + 8
    end
    return spots
end

-- Spots down the middle of the amulet place, from its centre.
function amulet_spots(bubble)
    local widget = g_game and g_game:GetWidget("amulets")
    if not widget then return nil end
    local p, r = widget:GetAbsPos(), widget:GetRect()
    local spots = {}
    for y = p.y + r.mHeight / 2, p.y + r.mHeight - 4, 8 do spots[#spots + 1] = {p.x + r.mWidth / 2, y} end
    return spots
end

-- The first shape on the conveyor, pointed at from beside it: the bubble
-- lies over the conveyor with its arrow at the shape's foot, on the side
-- with room for it, so that it never hides the shape itself.
function first_shape_spots(bubble)
    if not g_pipeline or g_pipeline:EnumShapes() == 0 then return nil end
    local shape = g_pipeline:GetShape(0)
    local p, r = shape:GetAbsPos(), shape:GetRect()
    local foot = g_pipeline:GetAbsPos().y + g_pipeline:GetRect().mHeight
    if p.x >= bubble:GetRect().mWidth then return {{p.x, foot}} end
    return {{p.x + r.mWidth, foot}}
end

-- A coin on a hole, pointed at from above: the bubble lies in the free part
-- of the well over the hole's stripe.
function coin_spots(hole)
    return function(bubble)
        local b = hole:GetBonus()
        if not b or not b:IsEnabled() or not hole:Empty() then return nil end
        local p = hole:GetAbsPos()
        return {{p.x + 32, p.y}}
    end
end

-- The first shape on the conveyor comes first: how to place a shape is what
-- a new player needs before anything else. The god and the amulets follow
-- once it has been seen; then the first coin on a hole.
function watch_for_hints()
    if not hint_seen("first_shape") then
        if g_pipeline and g_pipeline:EnumShapes() > 0 then want_hint("first_shape", first_shape_spots, false, true) end
        return
    end
    want_hint("first_god", god_spots)
    if g_game:GetWidget("amulets") then want_hint("first_amulet", amulet_spots) end
    if not hint_seen("first_coin") and g_area:IsPlaying() then
        local area = g_area:GetAbsPos()
        local bottom = area.y + g_area:GetRect().mHeight
        for i = 0, g_area:EnumStripes() - 1 do
            local stripe = g_area:GetStripe(i)
            for h = 0, stripe:EnumHoles() - 1 do
                local hole = stripe:GetHole(h)
                local bonus = hole:GetBonus()
                if bonus and bonus:IsEnabled() and hole:Empty() and hole:GetAbsPos().y + 64 <= bottom then
                    want_hint("first_coin", coin_spots(hole))
                    return
                end
            end
        end
    end
end

-- A bubble for the hint `name` that is in no window yet; one is kept per
-- hint while the hint waits for room.
function hint_bubble(name)
    local bubble = progress.hint_bubbles[name]
    if not bubble then
        bubble = CFlashHintWidget(templates:GetTemplate("hint_bubble"))
        bubble:PlayFlash("hints\\" .. name .. ".swf")
        -- It takes no presses: the board under it stays playable.
        bubble:Disable(true)
        progress.hint_bubbles[name] = bubble
    end
    return bubble
end

function update_hints(elapsed)
    local kept = {}
    for _, queued in ipairs(progress.hint_queue) do
        if queued.expires then queued.expires = queued.expires - elapsed end
        if not queued.expires or queued.expires > 0 then kept[#kept + 1] = queued end
    end
    progress.hint_queue = kept
    if progress.hint then
        progress.hint_timer = progress.hint_timer - elapsed
        if progress.hint_timer <= 0 then
            close_hint()
        elseif progress.hint_follow then
            follow_hint()
        end
        return
    end
    progress.hint_gap = progress.hint_gap - elapsed
    -- The first hint that has room shows (the gap between hints spaces out
    -- those that can wait); one whose thing has gone is dropped.
    kept = {}
    for _, queued in ipairs(progress.hint_queue) do
        if progress.hint or (progress.hint_gap > 0 and not queued.expires) then
            kept[#kept + 1] = queued
        else
            local bubble = hint_bubble(queued.name)
            local spots = queued.where(bubble)
            if spots then
                local spot = place_hint(bubble, spots)
                if spot then
                    progress.hint_bubbles[queued.name] = nil
                    show_placed_hint(queued.name, bubble, spot, queued.follow and queued.where)
                else
                    kept[#kept + 1] = queued
                end
            end
        end
    end
    progress.hint_queue = kept
end

-- The bubble moves with what it points at, as long as it keeps clear of the
-- stripes where it goes.
function follow_hint()
    local bubble = progress.hint
    local spots = progress.hint_follow(bubble)
    if not spots then return end
    local spot = place_hint(bubble, spots)
    if spot then
        progress.hint_spot = spot
    else
        bubble:PointHintTo(progress.hint_spot[1], progress.hint_spot[2])
    end
    -- A banner showing keeps out of the bubble's way.
    if place_banner and play and play.banner_timer > 0 then place_banner() end
end

-- A hint bubble: the still picture of the hint's movie in a bubble pointing
-- at the spot. It is seen once shown.
function show_hint(name, x, y)
    local bubble = hint_bubble(name)
    progress.hint_bubbles[name] = nil
    bubble:PointHintTo(x, y)
    show_placed_hint(name, bubble, {x, y}, nil)
end

-- Shows a bubble pointing at `spot` already; `follow` gives its spots while
-- it shows.
function show_placed_hint(name, bubble, spot, follow)
    g_game:AddWidget(bubble)
    progress.hint, progress.hint_name, progress.hint_spot, progress.hint_follow = bubble, name, spot, follow
    -- A banner showing moves out of the bubble's way.
    if place_banner then place_banner() end
    progress.hint_timer = number("hint_time")
    progress.hints_seen = with_bits(progress.hints_seen, HINTS[name])
    write_player_hints(progress.hints_seen)
end

-- The game was enabled again (with all its widgets): a showing bubble stays
-- click-through.
function on_game_enabled_progress()
    if progress and progress.hint then progress.hint:Disable(true) end
end

-- A hint showing when the game pauses hides with the board, and its time
-- waits with the game's.
function on_game_paused_progress(paused)
    if progress and progress.hint then progress.hint:Hide(paused) end
end

function close_hint()
    if not progress or not progress.hint then return end
    if g_game then g_game:RemoveWidget(progress.hint) end
    progress.hint, progress.hint_name, progress.hint_follow = nil, nil, nil
    progress.hint_gap = number("hint_gap")
end

-- The hints file holds one line for each player who has seen a hint, of at
-- most 24 bytes (a name has at most 20 characters): its bound is room for
-- some 680 players, many times what the players of one machine make. The
-- game never writes more (write_hints_file), so a larger file is damage: it
-- is refused whole (set aside as "saves/hints.txt.damaged" with one message)
-- rather than read in part, since the next hint written would keep only the
-- part read and drop the rest without a word.
HINTS_MAX_BYTES = 16384

-- A hints file that could not be written (a read-only "saves") is not lost:
-- its rows wait here, they are what the game reads instead of the file on
-- disk (which lacks them), and they are written at the next chance: the
-- next hint seen or the next save. The failure is told once while its
-- reason stays the same, as the other player files tell theirs.
hints_unwritten, hints_write_failure = nil, nil

local function copy_hint_rows(rows)
    local copy = {}
    for i, row in ipairs(rows) do copy[i] = {bits = row.bits, name = row.name} end
    return copy
end

-- The hints file, read as data: "<bits><TAB><player name>" a line, the bits
-- a whole number from 0 to HINTS_ALL. Any other line is dropped, and the
-- lines dropped are told in one line on standard error: their players see
-- the hints again, and the next hint shown writes the file without them.
function read_hints_file()
    if hints_unwritten then return copy_hint_rows(hints_unwritten) end
    local rows = {}
    local text = read_text_file(HINTS_FILE, HINTS_MAX_BYTES)
    if not text then return rows end
    local dropped, first = 0, nil
    for line in string.gmatch(text, "[^\n]+") do
        local digits, name = string.match(line, "^(%d+)\t(.*)$")
        local bits = digits and tonumber(digits)
        if bits and bits <= HINTS_ALL then
            rows[#rows + 1] = {bits = bits, name = name}
        else
            dropped = dropped + 1
            first = first or line
        end
    end
    if dropped > 0 then
        local shown = string.gsub(#first > 40 and string.sub(first, 1, 40) .. "..." or first, "%c", "?")
        io.stderr:write(string.format("%s: %d %s not hints from 0 to %d and a name, dropped; the first: \"%s\"\n",
                                      HINTS_FILE, dropped, dropped == 1 and "line" or "lines", HINTS_ALL, shown))
    end
    return rows
end

function current_player_name()
    local profile = profile_manager():GetCurrentProfile()
    return profile and profile:GetName() or nil
end

function read_player_hints()
    local name = current_player_name()
    if not name then return 0 end
    for _, row in ipairs(read_hints_file()) do
        if row.name == name then return row.bits end
    end
    return 0
end

function write_player_hints(bits)
    local name = current_player_name()
    if not name or string.find(name, "[\r\n]") then return end
    local rows, found = read_hints_file(), false
    for _, row in ipairs(rows) do
        if row.name == name then row.bits, found = with_bits(row.bits, bits), true end
    end
    if not found then rows[#rows + 1] = {bits = bits, name = name} end
    write_hints_file(rows)
end

-- A deleted player's hints go with the player: a new player of the same
-- name sees them all again.
function forget_player_hints(name)
    local rows, kept = read_hints_file(), {}
    for _, row in ipairs(rows) do
        if row.name ~= name then kept[#kept + 1] = row end
    end
    if #kept < #rows then write_hints_file(kept) end
end

-- Tells once that the hints file cannot be written. Without a "saves"
-- folder the game keeps no player files and says nothing of them.
local function tell_hints_unwritten(why)
    why = why or "no reason given"
    if why == hints_write_failure or not file_exists("saves") then return end
    hints_write_failure = why
    show_file_message(string.format("The hints seen could not be saved: %s. The game tries again at each save.", why))
end

-- The whole hints file, written at once (write_text_file): a crash leaves the
-- old file or the new one. When it cannot be written, its rows wait in
-- hints_unwritten. It stays within HINTS_MAX_BYTES: past it, the current
-- player's line and then the newest lines are kept. True when written.
function write_hints_file(rows)
    local current = current_player_name()
    local lines, kept, size = {}, {}, 0
    for i, row in ipairs(rows) do lines[i] = string.format("%d\t%s\n", row.bits, row.name) end
    local function keep(i)
        if kept[i] or size + #lines[i] > HINTS_MAX_BYTES then return end
        kept[i], size = true, size + #lines[i]
    end
    for i, row in ipairs(rows) do if row.name == current then keep(i) end end
    for i = #rows, 1, -1 do keep(i) end
    local text, kept_rows = {}, {}
    for i = 1, #rows do
        if kept[i] then
            text[#text + 1] = lines[i]
            kept_rows[#kept_rows + 1] = {bits = rows[i].bits, name = rows[i].name}
        end
    end
    local written, why = write_text_file(HINTS_FILE, table.concat(text))
    if written then
        hints_unwritten, hints_write_failure = nil, nil
        return true
    end
    hints_unwritten = kept_rows
    tell_hints_unwritten(why)
    return false
end

-- The hints that could not be written go out at the next chance.
function write_unwritten_hints()
    if hints_unwritten then write_hints_file(hints_unwritten) end
end
