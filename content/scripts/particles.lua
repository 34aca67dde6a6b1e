-- Particles of the game screen: a coin sparkle that flies from a won bonus
-- to the coins label, a burst of sparks when a stripe is filled, and a
-- celebration at each new level. Each effect is one particle widget over the
-- board (below the cursor); it goes away by itself once its particles have
-- died. They are kept small: a few dozen pictures at most, no Lua calls
-- while they run.

PARTICLE_LAYER = 10

-- The effects below call no Lua while they run. A particle read back from a
-- saved game calls only the functions scripts\saved_functions.lua lists.

local function vec(x, y) return CFloatVector(x, y) end

-- An action that works from `start` to `finish` ms of its node's life.
local function timed(action, start, finish)
    action:StartActionTime(start)
    action:EndActionTime(finish)
    return action
end

-- A particle widget on the game screen at its origin, started once filled.
local function particle_widget(id)
    local widget = CParticleWidget(id, PARTICLE_LAYER)
    widget:MoveTo(0, 0)
    return widget
end

local function launch(widget)
    g_game:AddWidget(widget)
    widget:Start()
end

-- A picture node with a lifetime, fading out over the last 60% of it.
local function spark(image, x, y, life, color)
    local node = CParticleNode()
    node:SetImage(image)
    node:SetPosition(vec(x, y))
    node:SetLifetime(life)
    if color then node:SetColor(color) end
    node:AddAction(timed(CFadeAction(255, 0), life * 0.4, life))
    return node
end

-- A spark thrown with a speed and pulled down by `gravity`.
local function thrown(image, x, y, life, speed, angle, gravity, color)
    local node = spark(image, x, y, life, color)
    node:SetSpeed(vec(math.cos(angle) * speed, math.sin(angle) * speed))
    node:SetAccel(vec(0, gravity))
    node:AddAction(CMoveAction())
    return node
end

-- The centre of a widget in the game screen's coordinates.
local function centre(widget)
    local at, r = widget:GetAbsPos(), widget:GetRect()
    return at.x + r.mWidth / 2, at.y + r.mHeight / 2
end

function particles_coin_sparkle(hole)
    if not g_game then return end
    local x0, y0 = centre(hole)
    local coins = g_game:GetWidget("coins")
    local x1, y1 = 696, 140
    if coins then x1, y1 = centre(coins) end
    local widget = particle_widget("coin_particles")
    local flight = 700
    local coin = spark("IMAGE_COIN_SPARKLE", x0, y0, flight, nil)
    local path = CBezierMoveAction(vec(x0, y0), vec(x0, y0 - 120), vec(x1 - 60, y1 - 40), vec(x1, y1))
    coin:AddAction(timed(path, 0, flight))
    coin:AddAction(timed(CScaleAction(1.2, 0.6), 0, flight))
    coin:SetDrawMode(false)
    widget:AddParticleNode(coin)
    -- Sparks around the hole as the coin leaves it.
    for i = 1, 8 do
        local angle = (i / 8) * 6.283 + math.random() * 0.5
        widget:AddParticleNode(thrown("IMAGE_STAR", x0, y0, 450, 90 + math.random(60), angle, 120, nil))
    end
    launch(widget)
end

-- The sparks of a full stripe stay inside the well: they start clear of
-- its sides, none is thrown higher than the room above the stripe or
-- further sideways than the room beside it, and one that would fall below
-- the well's floor before it has faded dies on reaching it (a spark is 24 px).
function particles_stripe_burst(stripe)
    if not g_game then return end
    local at, r = stripe:GetAbsPos(), stripe:GetRect()
    local well_at, well = g_area:GetAbsPos(), g_area:GetRect()
    local left, right = well_at.x + 16, well_at.x + well.mWidth - 16
    local top, floor = well_at.y + 16, well_at.y + well.mHeight - 16
    local life, gravity = 650, 380
    local widget = particle_widget("stripe_particles")
    for i = 1, 18 do
        local x = math.max(left, math.min(right, at.x + math.random() * r.mWidth))
        local y = math.min(at.y + r.mHeight / 2, floor)
        local angle = -math.pi / 2 + (math.random() - 0.5) * 2.2
        local speed = 120 + math.random(160)
        -- The highest point of a throw is (v sin a)^2 / 2g above the start.
        local rise = math.sqrt(2 * gravity * math.max(y - top, 0))
        local up = -math.sin(angle) * speed
        if up > rise then speed = speed * rise / up end
        -- Sideways it runs v cos a for the spark's life.
        local room = (math.cos(angle) > 0) and (right - x) or (x - left)
        local side = math.abs(math.cos(angle)) * speed * life / 1000
        if side > room then speed = speed * room / side end
        -- It falls v sin a t + g t^2 / 2 below its start in t seconds: it
        -- reaches the floor at the positive root of that equal to the room.
        local vy, below = math.sin(angle) * speed, floor - y
        local reach = (-vy + math.sqrt(vy * vy + 2 * gravity * below)) / gravity
        local spark_life = math.min(life, math.floor(reach * 1000))
        local tint = CColor(154, 242, 228, 255)
        if i % 3 == 0 then tint = CColor(255, 241, 184, 255) end
        widget:AddParticleNode(thrown("IMAGE_SPARK", x, y, spark_life, speed, angle, gravity, tint))
    end
    launch(widget)
end

-- The level's text grows to this scale over the banner's time.
LEVEL_TEXT_GROWTH = 1.3

-- `time`: how long the level's banner shows (ms).
function particles_level_celebration(level, time)
    if not g_game then return end
    time = time or 2000
    local x, y = 304, 240
    local widget = particle_widget("level_particles")
    -- The level's number grows out of the banner's place; the banner's text
    -- steps aside for it, its band stays behind it, widened for the text as
    -- it grows. The text lives as long as the banner and fades with its band
    -- (scripts\main.lua), which ends it.
    local caption = text_of(51) .. " " .. level
    local banner = label(g_game, "banner")
    if banner then
        banner:Hide(true)
        x, y = centre(banner)
        if fit_banner_back then fit_banner_back(banner_text_width(caption) * LEVEL_TEXT_GROWTH) end
    end
    local text = CTextParticleNode(caption, "FONT_TITLE")
    text:SetPosition(vec(x, y))
    text:SetEternal(true)
    text:SetDrawMode(false)
    text:AddAction(timed(CScaleAction(1.0, LEVEL_TEXT_GROWTH), 0, time))
    widget:AddParticleNode(text)
    if show_level_text then show_level_text(text) end
    for i = 1, 24 do
        local angle = (i / 24) * 6.283
        local star = thrown("IMAGE_STAR", x, y, 1200, 200 + math.random(80), angle, 60, nil)
        star:AddAction(CRotateAction(4))
        widget:AddParticleNode(star)
    end
    launch(widget)
end
