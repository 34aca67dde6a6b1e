-- The first script: the program runs it before anything is shown, then calls
-- init with the application, the root of the widget tree and this machine.
-- It keeps them for the other scripts and reads the screens' templates.
-- (scripts\main.lua defines init anew for the program's second call.)

application = nil
root_agent = nil
lua_machine = nil
templates = nil

function init(app, root, lua)
    application = app
    root_agent = root
    lua_machine = lua
    templates = CLoader(true)
    templates:LoadFile("properties\\templates\\screens.xml")
    templates:LoadFile("properties\\templates\\shop.xml")
    templates:LoadFile("properties\\templates\\menus.xml")
    templates:LoadFile("properties\\templates\\scenes.xml")
    ensure_profile()
end

-- Saved games belong to the current profile: the first start makes one.
function ensure_profile()
    local profiles = profile_manager()
    if profiles:GetCurrentProfile() then return end
    if profiles:EnumProfiles() == 0 then profiles:CreateProfile(string_table():GetString(98)) end
    profiles:SetCurrentProfile(0)
end

