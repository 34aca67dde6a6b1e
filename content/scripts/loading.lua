-- The loading screen: shown while the rest of the pictures and sounds load.
-- Its bar grows with the share of them that has been loaded.

loading_window = nil

function init_loading(app, root, lua)
    loading_window = CLuaWindow(templates:GetTemplate("loading_screen"), lua)
    root:AddWidget(loading_window)
    loading_update(loading_window, 0)
end

-- After every update of the loading window.
function loading_update(window, elapsed)
    local bar = ConvertToCImageWidget(window:GetWidget("bar"))
    if not bar then return end
    local width = math.floor(get_number("loading", "bar_width") * application:GetLoadingThreadProgress())
    local height = get_number("loading", "bar_height")
    bar:GetImage():SetSourceRect(CRect(0, 0, width, height))
    bar:Resize(width, height)
end
