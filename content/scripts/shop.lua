-- The shop: a window over the game in play (template "shop_screen") with one
-- shop button per amulet of properties\amulets.xml ("item_<id>"), its name
-- and price, the player's coins and "Back". The coins and the amulets are the
-- game's player's. While the shop shows, the game is paused: its window is
-- disabled (no board motion, no input) and its update does nothing.
--
-- open_shop(on_close) opens it from anywhere a game is in play (the game
-- screen's "shop" button, the end of a level); on_close runs when "Back" is
-- pressed (or Escape), after the game has been given back its time.

shop = nil  -- the open shop: {window, game, on_close, status_item}

-- The slots of the shop screen; an amulet id beyond them is not offered.
SHOP_SLOTS = 5

-- The catalogue's ids in order: 0 up to the first id without an amulet.
function amulet_ids()
    local ids = {}
    while #ids < 64 and CAmulet(#ids):GetAmuletName() ~= "" do ids[#ids + 1] = #ids end
    return ids
end

-- "lotus" -> "Lotus".
function amulet_title(amulet)
    local name = amulet:GetAmuletName()
    return string.upper(string.sub(name, 1, 1)) .. string.sub(name, 2)
end

-- The id in a widget id such as "item_3" or "amulet_3".
function widget_number(widget)
    return widget and tonumber(string.match(widget:GetId(), "_(%d+)$"))
end

function open_shop(on_close)
    if shop or not g_game or not g_player then
        -- Already open, or no game to shop for: nothing to show.
        if not shop and on_close then on_close() end
        return false
    end
    local window = CLuaWindow(templates:GetTemplate("shop_screen"), lua_machine)
    add_dialog(root_agent, window)
    shop = {window = window, game = g_game, on_close = on_close}
    g_game:SetPause(true)
    g_game:Disable(true)
    local ids = amulet_ids()
    for slot = 0, SHOP_SLOTS - 1 do
        local id = ids[slot + 1]
        local button = ConvertToCShopButton(window:GetWidget("item_" .. slot))
        local name, price = label(window, "name_" .. slot), label(window, "price_" .. slot)
        if id then
            local amulet = CAmulet(id)
            button:SetFrontImage(amulet:GetImage())
            name:SetText(amulet_title(amulet))
        else
            button:Hide(true)
            name:Hide(true)
            price:Hide(true)
        end
    end
    shop_refresh()
    play_sound("SOUND_CLICK")
    return true
end

-- Bought items show bought, the ones the coins do not reach are disabled.
function shop_refresh()
    if not shop then return end
    local window = shop.window
    local coins = g_player:GetCoins()
    label(window, "coins"):SetText(text_of(57) .. ": " .. coins)
    local ids = amulet_ids()
    for slot = 0, SHOP_SLOTS - 1 do
        local id = ids[slot + 1]
        if id then
            local amulet = CAmulet(id)
            local button = ConvertToCShopButton(window:GetWidget("item_" .. slot))
            local price = label(window, "price_" .. slot)
            if g_player:IsBoughtAmulet(id) then
                button:Buy(true)
                price:SetText(text_of(161))
            else
                button:DisableButton(amulet:GetPrice() > coins)
                price:SetText(amulet:GetPrice() .. " " .. string.lower(text_of(57)))
            end
        end
    end
end

-- Spends the price and adds the amulet; false when it is owned already or
-- the coins do not reach.
function shop_buy(id)
    local amulet = CAmulet(id)
    if g_player:IsBoughtAmulet(id) or amulet:GetAmuletName() == "" then return false end
    if amulet:GetPrice() > g_player:GetCoins() then return false end
    g_player:AddCoins(-amulet:GetPrice())
    g_player:AddAmulet(id)
    return true
end

function on_shop_item(window, action, sender)
    local id = widget_number(sender)
    if not id then return end
    local status = label(window, "status")
    if shop then shop.status_item = id end
    if shop_buy(id) then
        play_sound("SOUND_COIN")
        status:SetText(text_of(152) .. ": " .. amulet_title(CAmulet(id)))
        shop_refresh()
        update_labels()
        if amulets_refresh then amulets_refresh() end
    else
        play_sound("SOUND_WRONG")
        status:SetText(text_of(153))
    end
end

-- What the item under the pointer does (owned and too dear ones too). The
-- line under it told what became of a press on an item: pointing at
-- another one clears it.
function on_shop_item_over(window, action, sender)
    local id = widget_number(sender)
    if not id then return end
    if AMULET_TEXTS[id + 1] then label(window, "about"):SetText(text_of(AMULET_TEXTS[id + 1])) end
    if shop and shop.status_item ~= id then
        shop.status_item = nil
        label(window, "status"):SetText("")
    end
end

-- A press on a disabled (too dear) or bought item.
function on_shop_item_refused(window, action, sender)
    local id = widget_number(sender)
    if not id or g_player:IsBoughtAmulet(id) then return end
    play_sound("SOUND_WRONG")
    if shop then shop.status_item = id end
    label(window, "status"):SetText(text_of(153))
end

function close_shop()
    local open = shop
    if not open then return end
    shop = nil
    remove_dialog(root_agent, open.window)
    -- Enabling the game enables all its widgets: the scripts disable again
    -- the ones they keep click-through.
    open.game:Disable(false)
    if on_game_enabled_progress then on_game_enabled_progress() end
    open.game:SetPause(false)
    if open.on_close then open.on_close() end
end

function on_shop_back(window, action, sender)
    play_sound("SOUND_CLICK")
    close_shop()
end

-- Which shop shows, for a saved game: 0 none, 1 one opened from the side
-- panel, 2 the one between two levels (the next level starts when it closes).
function shop_kind()
    if not shop then return 0 end
    return shop.on_close and 2 or 1
end

-- A game saved while the shop showed (the program was closed) reads back
-- the shop's window, but not the script's hold on it, which no press could
-- close: that window goes, the game gets its time and presses back, and
-- the shop opens anew as it was opened.
function restore_shop(root, kind)
    local old = root:GetWidget("shop_window")
    if not old or not old:GetParent() then return end
    remove_dialog(root, old)
    if not g_game then return end
    g_game:Disable(false)
    if on_game_enabled_progress then on_game_enabled_progress() end
    g_game:SetPause(false)
    if kind == 2 and start_next_level_progress then
        open_shop(start_next_level_progress)
    else
        open_shop(nil)
    end
end

-- Escape leaves the shop as "Back" does.
function shop_key(window, key, modifiers)
    if key == keycodes.KEYCODE_ESCAPE then on_shop_back(window, "pressed", nil) end
end

-- A level is being played (not over, not between levels).
function level_in_play()
    return play ~= nil and play.over_timer < 0 and g_area ~= nil and g_area:IsPlaying()
end

-- The game screen's "shop" button: only while the level is being played.
function on_game_shop(window, action, sender)
    if level_in_play() then open_shop(nil) end
end
