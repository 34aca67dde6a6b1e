-- The amulets in play. The side panel shows one slot per amulet the player
-- owns ("amulet_<id>", over the amulet place "amulets"). A click on a slot
-- uses the amulet: each owned amulet works once a level, and its slot stays
-- grey until the next level comes. The amulet in use shows on the place's
-- bar, which empties as its effect runs out.
--
--   ankh     the stripes stand still for a while (the stripe area's pause)
--   scarab   a piece of the right kind goes into a free hole of the stripe
--            with the fewest free holes (which may fill it)
--   eye      the holes of the next conveyor shape's kind glow
--   lotus    the next full stripe scores double
--   feather  the conveyor's shapes are replaced by shapes that fit free holes
--
-- Used amulets (a bit per id) and a waiting lotus are kept beside a saved
-- game as "amulets_used" and "lotus"; coins and owned amulets are the
-- player's own and saved with it.

AMULET_SLOTS = 5
-- The string ids that tell what each amulet does, by catalogue id.
AMULET_TEXTS = {156, 157, 158, 159, 160}

g_amulet_place = nil

for _, key in ipairs({"amulets_used", "lotus"}) do
    local known = false
    for _, saved in ipairs(SAVED_KEYS) do known = known or saved == key end
    if not known then SAVED_KEYS[#SAVED_KEYS + 1] = key end
end
-- A bit per amulet slot; a lotus waits or not.
SAVED_RANGES.amulets_used = {0, 2 ^ AMULET_SLOTS - 1, true}
SAVED_RANGES.lotus = {0, 1, true}

-- Called by main.lua's bind: the place and the slots of the new screen.
function amulets_bind(game, player)
    g_amulet_place = ConvertToCAmuletPlace(game:GetWidget("amulets"))
    amulets_refresh()
end

function amulet_used(id)
    local used = play and play.amulets_used or 0
    return math.floor(used / 2 ^ id) % 2 == 1
end

-- Owned amulets show in their slots, grey once used this level.
function amulets_refresh()
    if not g_game or not g_player then return end
    for id = 0, AMULET_SLOTS - 1 do
        local slot = ConvertToCShopButton(g_game:GetWidget("amulet_" .. id))
        if slot then
            if g_player:IsBoughtAmulet(id) then
                slot:SetFrontImage(CAmulet(id):GetImage())
                slot:Hide(false)
                slot:DisableButton(amulet_used(id))
            else
                slot:Hide(true)
            end
        end
    end
end

function on_use_amulet(window, action, sender)
    local id = widget_number(sender)
    if id then use_amulet(id) end
end

-- Uses the amulet when it is owned, not yet used this level and the level
-- is being played; true when it worked.
function use_amulet(id)
    if not level_in_play() then return false end
    if not g_player:IsBoughtAmulet(id) or amulet_used(id) then return false end
    local effect = AMULET_EFFECTS[id + 1]
    if not effect or not effect() then
        play_sound("SOUND_WRONG")
        return false
    end
    play.amulets_used = (play.amulets_used or 0) + 2 ^ id
    play_sound("SOUND_LEVEL_UP")
    if g_amulet_place then
        local amulet = CAmulet(id)
        g_amulet_place:SetAmulet(amulet)
        g_amulet_place:ClearScore(true)
        g_amulet_place:AddScore(amulet:GetScoreValue())
        g_amulet_place:ClearScore(false)
        g_amulet_place:Flash(get_number("amulets", "flash_time"))
    end
    amulets_refresh()
    return true
end

-- The stripe with the fewest free holes and those holes.
function fullest_stripe()
    local best, bestFree = nil, nil
    for i = 0, g_area:EnumStripes() - 1 do
        local stripe = g_area:GetStripe(i)
        local free = {}
        for h = 0, stripe:EnumHoles() - 1 do
            local hole = stripe:GetHole(h)
            if hole:Empty() and not hole:IsMarked() then free[#free + 1] = hole end
        end
        if #free > 0 and (not best or #free < #bestFree) then best, bestFree = stripe, free end
    end
    return best, bestFree
end

-- The kinds that have a free hole on the board.
function wanted_shape_ids()
    local wanted = {}
    for id = 0, level_row(g_player:GetLevel()).shapes - 1 do
        if g_area:CountFreeHoles(id) > 0 then wanted[#wanted + 1] = id end
    end
    return wanted
end

function next_fitting_shape_id()
    local carried = g_cursor:GetShape()
    if carried then
        return g_area:CountFreeHoles(carried:GetShapeID()) > 0 and carried:GetShapeID() or nil
    end
    for i = 0, g_pipeline:EnumShapes() - 1 do
        local id = g_pipeline:GetShape(i):GetShapeID()
        if g_area:CountFreeHoles(id) > 0 then return id end
    end
    return nil
end

AMULET_EFFECTS = {
    -- ankh: the stripes stand still.
    function()
        if g_area:IsPaused() then return false end
        g_area:Pause(get_number("amulets", "still_ramp"), get_number("amulets", "still_time"))
        return true
    end,
    -- scarab: a piece into the fullest stripe.
    function()
        local stripe, free = fullest_stripe()
        if not stripe then return false end
        local hole = free[math.random(#free)]
        local id = hole:GetShapeID()
        local shape = CShape(id, shape_color(id))
        if not hole:InsertShape(shape) then return false end
        shape:OnInsertShape()
        g_area:StopFlash(true)
        add_score(get_number("game", "score_per_shape") * g_player:GetLevel())
        play_sound("SOUND_DROP")
        if stripe:IsFullStripe() then stripe_filled(stripe) end
        return true
    end,
    -- eye: the holes glow for the carried shape, else for the first shape
    -- on the conveyor that has a free hole.
    function()
        local id = next_fitting_shape_id()
        if not id then return false end
        g_area:FlashHoles(get_number("amulets", "glow_time"), get_number("game", "flash_period"),
                          get_color("game", "flash_color_a"), get_color("game", "flash_color_b"))
        g_area:ChangeFlashID(id)
        return true
    end,
    -- lotus: the next full stripe scores double.
    function()
        if (play.lotus or 0) > 0 then return false end
        play.lotus = 1
        return true
    end,
    -- feather: only fitting shapes on the conveyor.
    function()
        local wanted = wanted_shape_ids()
        if #wanted == 0 then return false end
        g_pipeline:Clear()
        for i = 1, get_number("game", "pipeline_size") - (g_cursor:GetShape() and 1 or 0) do
            local id = wanted[math.random(#wanted)]
            local shape = CShape(id, shape_color(id))
            shape:MoveTo(0, 0)
            g_pipeline:AddShape(shape)
        end
        return true
    end,
}

-- ---------------------------------------------------------------- hooks

-- A stripe is full (called before it goes): a waiting lotus doubles its
-- points, and it bursts.
function amulets_on_stripe_filled(stripe)
    if play and (play.lotus or 0) > 0 then
        play.lotus = 0
        add_score(get_number("game", "score_per_stripe") * g_player:GetLevel() *
                  (get_number("amulets", "lotus_factor") - 1))
    end
    if particles_stripe_burst then particles_stripe_burst(stripe) end
end

-- A bonus was won on this hole.
function amulets_on_bonus(hole)
    if particles_coin_sparkle then particles_coin_sparkle(hole) end
end

-- A new level: the amulets work again.
function amulets_on_level_up(level)
    if play then play.amulets_used = 0 end
    amulets_refresh()
end
