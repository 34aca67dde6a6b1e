-- The menu screens: players, options, high scores, and the name entry after
-- a game whose score enters the local table. main.lua loads this file and
-- calls the hooks below from the main menu and from the game's end.
--
-- The screens are states built from the templates of
-- "properties\templates\menus.xml"; each one's "back" returns to the menu.

menus = {screen = nil, entry = nil, table = 0, marked = nil, rows = nil, polling = false, delete_name = nil,
         message = nil, clock = 0, last_line = nil, last_line_time = 0, filling = false}

-- Table titles by table number (0 local, 1 and 2 online).
MENUS_TABLE_TITLES = {[0] = 116, [1] = 117, [2] = 118}
-- The high-score screen's tab of each table.
MENUS_TABLE_TABS = {[0] = "local", [1] = "online_1", [2] = "online_2"}
MENUS_ROWS = 10
-- Where the rows of a table start and how far apart they are.
MENUS_ROWS_TOP, MENUS_ROW_PITCH = 285, 20
-- Two presses on one line of the players list within this time (ms) are a
-- double click.
MENUS_DOUBLE_CLICK = 500
-- The name entry after a game takes keys this long (ms) after it shows.
MENUS_ENTRY_KEY_DELAY = 300

-- Text colours (alpha, red, green, blue as the templates write them).
MENUS_IVORY = {255, 255, 247, 227}
MENUS_GOLD = {255, 242, 193, 78}
MENUS_TURQUOISE = {255, 154, 242, 228}
MENUS_DIM = {255, 170, 160, 140}

function menus_color(c)
    return CColor(c[2], c[3], c[4], c[1])
end

function menus_widget(window, id, convert)
    if not window then return nil end
    local widget = window:GetWidget(id)
    if not widget then return nil end
    return convert(widget)
end

function menus_label(window, id)
    return menus_widget(window, id, ConvertToCLabelWidget)
end

-- Leading and trailing blanks go; what is left is the name.
function menus_trim(text)
    return (string.gsub(text or "", "^%s*(.-)%s*$", "%1"))
end

function menus_show(template)
    unbind()
    menus.screen = CMainMenu(templates:GetTemplate(template), lua_machine)
    application:ChangeState(menus.screen)
    play_music("menu")
    return menus.screen
end

function on_menus_back(window, action, sender)
    play_sound("SOUND_CLICK")
    menus.screen = nil
    show_menu()
end

-- The keys of the menu screens: Escape goes back to the menu; on the players
-- screen Enter presses "New".
function menus_key(window, key, modifiers)
    if key == keycodes.KEYCODE_ESCAPE then
        on_menus_back(window, "pressed", nil)
    elseif key == keycodes.KEYCODE_RETURN and window:GetId() == "profiles_screen" then
        on_profiles_create(window, "pressed", nil)
    end
end

-- ---------------------------------------------------------------- main menu

-- Called by show_menu: the current player's name under the title.
function on_show_menu_screens(menu)
    local label = menus_label(menu, "player_name")
    if not label then return end
    local profile = profile_manager():GetCurrentProfile()
    label:SetText(profile and (text_of(108) .. " " .. profile:GetName()) or "")
end

function on_menu_profiles(window, action, sender)
    play_sound("SOUND_CLICK")
    show_profiles()
end

function on_menu_options(window, action, sender)
    play_sound("SOUND_CLICK")
    show_options()
end

function on_menu_high_scores(window, action, sender)
    play_sound("SOUND_CLICK")
    show_high_scores(nil)
end

-- ---------------------------------------------------------------- players

function show_profiles()
    menus.delete_name, menus.message, menus.last_line = nil, nil, nil
    local screen = menus_show("profiles_screen")
    fill_profiles(nil)
    local edit = menus_widget(screen, "name_edit", ConvertToCEditWidget)
    if edit then edit:Activate(true) end
end

-- The players in the list, the one named `select_name` (else the current
-- one) selected, and the current player's name beside the list.
function fill_profiles(select_name)
    local screen = menus.screen
    local list = menus_widget(screen, "players", ConvertToCListWidget)
    if not list then return end
    local profiles = profile_manager()
    local current = profiles:GetCurrentProfile()
    local currentName = current and current:GetName() or nil
    local wanted = select_name or currentName
    -- One pass over the players: the list may hold thousands.
    list:ClearLines()
    local line = nil
    for i = 0, profiles:EnumProfiles() - 1 do
        local name = profiles:GetProfile(i):GetName()
        list:AddLine(name)
        if not line and name == wanted then line = i end
    end
    -- Selecting here is no press of the player's.
    menus.filling, menus.last_line = true, nil
    if line then list:SelectLine(line) end
    menus.filling = false
    local label = menus_label(screen, "current_name")
    if label then label:SetText(currentName and (text_of(108) .. " " .. currentName) or "") end
end

-- The message line; `kind` names what it is about ("name", "choose",
-- "delete"), so that it goes once that no longer applies.
function profiles_message(text, kind)
    local label = menus_label(menus.screen, "message")
    if label then label:SetText(text) end
    menus.message = kind
end

function profiles_clear_message(kind)
    if menus.message == kind then profiles_message(text_of(107), nil) end
end

function profiles_update(window, elapsed)
    menus.clock = menus.clock + elapsed
end

-- A line of the list was chosen: a second press on it soon after the first
-- selects that player; a Delete pending for another player no longer applies.
function on_profiles_line(window, action, sender)
    local line = profiles_selected()
    if not line or menus.filling then return end
    profiles_clear_message("choose")
    local name = profile_manager():GetProfile(line):GetName()
    if menus.delete_name and menus.delete_name ~= name then
        menus.delete_name = nil
        profiles_clear_message("delete")
    end
    if menus.last_line == line and menus.clock - menus.last_line_time <= MENUS_DOUBLE_CLICK then
        on_profiles_select(window, action, sender)
        return
    end
    menus.last_line, menus.last_line_time = line, menus.clock
end

-- What the name field said about the name no longer applies once it changes.
function on_profiles_name_changed(window, action, sender)
    profiles_clear_message("name")
end

-- The index of the list's selected line, nil when none is.
function profiles_selected()
    local list = menus_widget(menus.screen, "players", ConvertToCListWidget)
    if not list then return nil end
    local line = list:SelectedLine()
    if line >= list:EnumLines() then return nil end
    return line
end

function profile_named(name)
    local profiles = profile_manager()
    for i = 0, profiles:EnumProfiles() - 1 do
        if profiles:GetProfile(i):GetName() == name then return i end
    end
    return nil
end

function on_profiles_create(window, action, sender)
    play_sound("SOUND_CLICK")
    menus.delete_name = nil
    local edit = menus_widget(menus.screen, "name_edit", ConvertToCEditWidget)
    if not edit then return end
    local name = menus_trim(edit:GetText())
    if name == "" then
        -- Blanks left in the box would count towards its length and indent
        -- the next name.
        edit:SetText("")
        profiles_message(text_of(128), "name")
        return
    end
    -- Names are how players are looked up: two of one name would be one.
    if profile_named(name) then profiles_message(text_of(127), "name") return end
    -- The list is full (some thousands of players): one has to go first.
    if not profile_manager():CreateProfile(name) then profiles_message(text_of(142), "name") return end
    edit:SetText("")
    fill_profiles(name)
    profiles_message(text_of(107), nil)
end

function on_profiles_select(window, action, sender)
    play_sound("SOUND_CLICK")
    menus.delete_name = nil
    local line = profiles_selected()
    if not line then profiles_message(text_of(126), "choose") return end
    profile_manager():SetCurrentProfile(line)
    fill_profiles(nil)
    profiles_message(text_of(107), nil)
end

-- A player goes for good with everything kept under the name (the saved
-- game, the hints seen): the first press asks, a second press on the same
-- player deletes. Without players left a new first one is made, so that
-- there is always a current player.
function on_profiles_delete(window, action, sender)
    play_sound("SOUND_CLICK")
    local line = profiles_selected()
    if not line then profiles_message(text_of(126), "choose") return end
    local name = profile_manager():GetProfile(line):GetName()
    if menus.delete_name ~= name then
        menus.delete_name = name
        profiles_message((string.gsub(text_of(132), "%%s", function() return name end)), "delete")
        return
    end
    menus.delete_name = nil
    profile_manager():DeleteProfile(name)
    if forget_player_hints then forget_player_hints(name) end
    ensure_profile()
    fill_profiles(nil)
    profiles_message(text_of(107), nil)
end

-- ---------------------------------------------------------------- options

function show_options()
    local screen = menus_show("options_screen")
    local sound = menus_widget(screen, "sound_volume", ConvertToCSliderWidget)
    local music = menus_widget(screen, "music_volume", ConvertToCSliderWidget)
    -- The sliders report their new value: read both before either is set.
    local sfx, tune = application:GetSfxVolume(), application:GetMusicVolume()
    if sound then sound:SetValue(sfx) end
    if music then music:SetValue(tune) end
    options_show_mode()
    local cursors = menus_widget(screen, "custom_cursors", ConvertToCCheckboxWidget)
    if cursors then cursors:Check(application.mCustomCursorsEnabled) end
end

-- The full-screen box shows the mode that holds: when the options show, and
-- whenever the mode changes (also by Alt+Enter).
function options_show_mode()
    local full = menus_widget(menus.screen, "fullscreen", ConvertToCCheckboxWidget)
    if full and full:IsChecked() ~= not application.mIsWindowed then full:Check(not application.mIsWindowed) end
end

function on_options_sound(window, action, sender)
    local slider = ConvertToCSliderWidget(sender)
    if slider then application:SetSfxVolume(slider:GetValue()) end
end

function on_options_music(window, action, sender)
    local slider = ConvertToCSliderWidget(sender)
    if slider then application:SetMusicVolume(slider:GetValue()) end
end

function on_options_fullscreen(window, action, sender)
    play_sound("SOUND_CLICK")
    local box = ConvertToCCheckboxWidget(sender)
    if not box then return end
    application:SwitchScreenMode(not box:IsChecked(), application:Is3DAccelerated(), false)
    -- The box shows the mode that holds (a small desktop keeps full screen).
    options_show_mode()
end

function on_options_cursors(window, action, sender)
    play_sound("SOUND_CLICK")
    local box = ConvertToCCheckboxWidget(sender)
    if box then application:EnableCustomCursors(box:IsChecked()) end
end

-- ---------------------------------------------------------------- high scores

-- The record at a place of a table, nil past its end.
function menus_record(table_number, place)
    local ok, record = pcall(function() return records_manager():GetRecord(table_number, place) end)
    if ok then return record end
    return nil
end

-- Whether a score would show in the local table: it goes in before the
-- first lower entry, and the table shows its first MENUS_ROWS scores (the
-- placeholders left out). The table is never cut back, so a score below the
-- rows shown is kept where no one sees it: its name is not asked for.
function score_enters_table(score)
    local place, shown = 0, 0
    while shown < MENUS_ROWS do
        local record = menus_record(0, place)
        if not record then return false end
        if record.score < score then return true end
        if not record.generated then shown = shown + 1 end
        place = place + 1
    end
    return false
end

-- `marked`: the place of a new local record to show marked, or nil.
function show_high_scores(marked)
    menus.marked = marked
    menus.rows = nil
    local screen = menus_show("high_scores_screen")
    make_score_rows(screen)
    show_score_table(0)
    start_score_exchange()
end

-- Ten rows of four labels under a row of headings: place, name, score, level,
-- in the table font (the body font's condensed cut), so that the name
-- column holds a whole name of 20 wide letters (340 px).
MENUS_TABLE_FONT = "FONT_TABLE"
MENUS_COLUMNS = {
    {key = "place", x = 0, width = 48, justification = "right", heading = 138},
    {key = "name", x = 60, width = 344, justification = "left", heading = 139},
    {key = "score", x = 416, width = 76, justification = "right", heading = 140},
    {key = "level", x = 504, width = 56, justification = "center", heading = 141},
}
-- The table's left edge: it stands centred in the panel's field (106 .. 694).
MENUS_TABLE_LEFT = 120

-- `text` as it fits `width` pixels in `font` (an engine font): cut, with
-- "..." marking the cut, when it is wider. A player's name always fits its
-- column; names from the score server may be longer, and one would run over
-- the next column.
function fit_to_width(font, text, width)
    if not font or font:StringWidth(text) <= width then return text end
    local length = #text
    while length > 0 and font:StringWidth(string.sub(text, 1, length) .. "...") > width do
        length = length - 1
    end
    return string.sub(text, 1, length) .. "..."
end

function make_score_rows(screen)
    menus.rows = {}
    local font = CFont(MENUS_TABLE_FONT)
    menus.row_font = font:GetFont()
    local justification = {left = -1, center = 0, right = 1}
    local function add_label(id, column, y, text)
        local label = CLabelWidget(font, text, CLabelWidget.single_line, id, 0)
        -- A box a little taller than the pitch: the text keeps clear of its edges.
        label:Resize(column.width, MENUS_ROW_PITCH + 2)
        label:MoveTo(MENUS_TABLE_LEFT + column.x, y - 1)
        label:SetJustification(justification[column.justification])
        screen:AddWidget(label)
        return label
    end
    for _, column in ipairs(MENUS_COLUMNS) do
        local heading = add_label("heading_" .. column.key, column, MENUS_ROWS_TOP - MENUS_ROW_PITCH - 2,
                                  text_of(column.heading))
        heading:SetColor(menus_color(MENUS_DIM))
    end
    for r = 1, MENUS_ROWS do
        local row = {}
        for _, column in ipairs(MENUS_COLUMNS) do
            row[column.key] = add_label("row_" .. r .. "_" .. column.key, column,
                                        MENUS_ROWS_TOP + (r - 1) * MENUS_ROW_PITCH, "")
        end
        menus.rows[r] = row
    end
end

-- The scores of a table to show, best first, each with its place in the
-- table: the placeholders that fill a table nobody has scored in are left out.
function menus_scores(table_number)
    local scores, place = {}, 0
    while #scores < MENUS_ROWS do
        local record = menus_record(table_number, place)
        if not record then break end
        if not record.generated then scores[#scores + 1] = {record = record, place = place} end
        place = place + 1
    end
    return scores
end

-- A record keeps the level as "level - stripe" (the stripe the player was
-- working on), which is also what the score server is sent and sends back.
-- The table shows the level alone, as the game names levels; a text of
-- another form (from the server) shows as it stands.
function level_as_shown(level)
    return string.match(level or "", "^%s*(%d+)%s*%-%s*%d+%s*$") or level or ""
end

function show_score_table(table_number)
    local screen = menus.screen
    if not screen or not menus.rows then return end
    menus.table = table_number
    -- The tab of the table shown is disabled: its picture shows it chosen.
    for number, id in pairs(MENUS_TABLE_TABS) do
        local tab = menus_widget(screen, id, ConvertToCButtonWidget)
        if tab then tab:DisableButton(number == table_number) end
    end
    local title = menus_label(screen, "table_title")
    if title then title:SetText(text_of(MENUS_TABLE_TITLES[table_number])) end
    local scores = menus_scores(table_number)
    local empty = menus_label(screen, "empty")
    if empty then empty:Hide(#scores > 0) end
    for r = 1, MENUS_ROWS do
        local row = menus.rows[r]
        local score = scores[r]
        local color = MENUS_IVORY
        if score then
            local record = score.record
            local texts = {place = tostring(r) .. ".", name = record.name, score = tostring(record.score),
                           level = level_as_shown(record.level)}
            for _, column in ipairs(MENUS_COLUMNS) do
                row[column.key]:SetText(fit_to_width(menus.row_font, texts[column.key], column.width))
            end
            if table_number == 0 and menus.marked == score.place then color = MENUS_TURQUOISE end
        else
            row.place:SetText("")
            row.name:SetText("")
            row.score:SetText("")
            row.level:SetText("")
        end
        row.place:SetColor(menus_color(MENUS_GOLD))
        row.name:SetColor(menus_color(color))
        row.score:SetColor(menus_color(color))
        row.level:SetColor(menus_color(color))
    end
end

function on_high_scores_local(window, action, sender)
    play_sound("SOUND_CLICK")
    show_score_table(0)
end

function on_high_scores_online_1(window, action, sender)
    play_sound("SOUND_CLICK")
    show_score_table(1)
end

function on_high_scores_online_2(window, action, sender)
    play_sound("SOUND_CLICK")
    show_score_table(2)
end

-- What the status line says of an exchange that failed, by its kind.
SCORE_FAILURE_TEXTS = {
    [CRecords.failure_unreachable] = 121,
    [CRecords.failure_bad_reply] = 240,
    [CRecords.failure_aborted] = 241,
    [CRecords.failure_no_answer] = 242,
}

function high_scores_status(id)
    local label = menus_label(menus.screen, "status")
    if label then label:SetText(id and text_of(id) or "") end
end

-- Sends the queued scores and the unsent records, and reads the online
-- tables back. An exchange still running is waited for; the result of one
-- that ended while nobody looked is taken first.
function start_score_exchange()
    local records = records_manager()
    if not records:IsOnlineAvailable() then
        high_scores_status(119)
        return
    end
    local state = records:IsUpdateComplete()
    if state ~= CRecords.not_completed then
        if not records:UpdateOnlineScores() then
            high_scores_status(131)
            return
        end
    end
    menus.polling = true
    high_scores_status(120)
end

function high_scores_update(window, elapsed)
    if not menus.polling then return end
    local records = records_manager()
    local state = records:IsUpdateComplete()
    if state == CRecords.not_completed then return end
    menus.polling = false
    if state == CRecords.complete_success then
        high_scores_status(122)
        show_score_table(menus.table)
    else
        high_scores_status(SCORE_FAILURE_TEXTS[records:GetUpdateFailure()] or 240)
    end
end

-- ---------------------------------------------------------------- name entry

-- Called by game_over: every score above 0 goes to the records, which keep
-- it and queue it for the score server when it beats an entry. One that
-- shows in the local table asks for the name, once the game-over banner has
-- shown; the menu then waits. The score goes into the table at once, under
-- the name the box offers, so that nothing that ends the game before the
-- player confirms (the window closed, the game killed) loses it; the name
-- the player gives then replaces it. A score below the rows shown is kept
-- under the player's name with no box: no one would see the name given.
function on_game_over_screens()
    if not g_player or not play then return end
    local score = g_player:GetGlobalScore()
    if score <= 0 then return end
    -- The level reached as "level - stripe", the stripe being the one the
    -- player was working on.
    local level = string.format("%d - %d", g_player:GetLevel(), (play.stripes_filled or 0) + 1)
    local coins = g_player:GetCoins()
    if not score_enters_table(score) then
        records_manager():AddRecord(high_score_default_name(), score, level, coins, 0)
        return
    end
    local wait = get_number("game", "over_time")
    play.over_timer = math.huge
    local entry = CLuaWindow(templates:GetTemplate("high_score_entry"), lua_machine)
    menus.entry = {window = entry, wait = wait, keys_wait = MENUS_ENTRY_KEY_DELAY, score = score, level = level,
                   coins = coins, name = ""}
    local label = menus_label(entry, "score")
    if label then label:SetText(text_of(50) .. ": " .. score) end
    local edit = menus_widget(entry, "name_edit", ConvertToCEditWidget)
    local name = high_score_default_name()
    if edit then
        edit:SetText(name)
        edit:SelectText(0, string.len(name))
    end
    local place = records_manager():AddRecord(name, score, level, menus.entry.coins, 0)
    if place >= 0 then menus.entry.place = place end
    -- Until it shows, and for a moment after, its name field takes no keys:
    -- what the player pressed while the banner showed (Space to pause, say)
    -- must not replace the name, nor a key that arrives with the box's first
    -- frames, before the player can have seen it.
    if edit then edit:Disable(true) end
    entry:Hide(true)
    add_dialog(root_agent, entry)
end

-- A name never starts with a blank: a blank typed in front of the name (Space
-- tapped to pause as the game ended) is not taken, and one typed over the
-- whole selected name leaves the name as it was, selected.
function on_high_score_entry_name_changed(window, action, sender)
    local entry = menus.entry
    local edit = ConvertToCEditWidget(sender)
    if not entry or entry.mending or not edit then return end
    local text = edit:GetText()
    local kept = string.gsub(text, "^%s+", "")
    if kept ~= text then
        entry.mending = true
        if kept == "" and entry.name ~= "" then
            kept = entry.name
            edit:SetText(kept)
            edit:SelectText(0, string.len(kept))
        else
            -- The blanks were in front: the cursor stood there.
            edit:SetText(kept)
            edit:SelectText(0, 0)
        end
        entry.mending = false
    end
    entry.name = kept
end

function high_score_entry_update(window, elapsed)
    local entry = menus.entry
    if not entry then return end
    if entry.wait > 0 then
        entry.wait = entry.wait - elapsed
        if entry.wait <= 0 then show_dialog(root_agent, entry.window, true) end
        return
    end
    if entry.keys_wait > 0 then
        entry.keys_wait = entry.keys_wait - elapsed
        if entry.keys_wait <= 0 then
            local edit = menus_widget(entry.window, "name_edit", ConvertToCEditWidget)
            if edit then edit:Disable(false) end
        end
    end
end

-- Whether the name entry shows and takes keys.
function high_score_entry_ready(entry)
    return entry ~= nil and entry.wait <= 0 and entry.keys_wait <= 0
end

function high_score_entry_key(window, key, modifiers)
    if key == keycodes.KEYCODE_RETURN and high_score_entry_ready(menus.entry) then
        on_high_score_entry_ok(window, "pressed", nil)
    end
end

-- The name a score is offered under: the player's.
function high_score_default_name()
    local profile = profile_manager():GetCurrentProfile()
    return profile and profile:GetName() or text_of(98)
end

-- The score takes the name the box shows (the player's when it is empty).
function name_high_score(entry)
    local edit = menus_widget(entry.window, "name_edit", ConvertToCEditWidget)
    local name = edit and menus_trim(edit:GetText()) or ""
    if name == "" then name = high_score_default_name() end
    local records = records_manager()
    if entry.place and records:GetRecord(0, entry.place).name ~= name then
        records:RenameRecord(entry.place, name)
    end
end

function on_high_score_entry_ok(window, action, sender)
    local entry = menus.entry
    if not entry or entry.wait > 0 then return end
    play_sound("SOUND_CLICK")
    menus.entry = nil
    name_high_score(entry)
    remove_dialog(root_agent, entry.window)
    play = nil
    show_high_scores(entry.place)
end

-- The game ends while the name entry is up (the window closed): the score
-- keeps the name the box shows, as if it had been confirmed.
function close_high_score_entry()
    local entry = menus.entry
    if not entry then return end
    menus.entry = nil
    name_high_score(entry)
end
