-- Run once loading has finished: the loading screen gives way to the main
-- menu, the first screen state. The program then calls init (this one) a
-- second time.

main_menu = nil

function init(app, root, lua)
    if loading_window then
        root:RemoveWidget(loading_window)
        loading_window = nil
    end
    main_menu = CMainMenu(templates:GetTemplate("main_menu"), lua)
    local logo = ConvertToCImageWidget(main_menu:GetWidget("logo"))
    if logo then
        -- Centred in the title cartouche (150, 74, 500 x 96).
        local r = logo:GetRect()
        logo:MoveTo(math.floor(400 - r.mWidth / 2), math.floor(122 - r.mHeight / 2))
    end
    app:ChangeState(main_menu)

    local music = app.mMusicInterface
    local song = get_number("menu", "music_id")
    if music and music:LoadMusic(song, get_string("menu", "music_file")) then
        music:PlayMusic(song, 0, false)
    end
end

function on_menu_play(window, action, sender)
    play_sound("SOUND_CLICK")
end

function on_menu_options(window, action, sender)
    play_sound("SOUND_CLICK")
end

function on_menu_quit(window, action, sender)
    play_sound("SOUND_CLICK")
    application:Shutdown()
end
