/*
 * Hands a framework widget's life to one engine movie widget: PlayFlash opens a movie and can size
 * the widget from the movie's "width" and "height" variables, Resize passes the truncated size to
 * the engine widget at the origin, and Draw and Update pass painting and ticks through.
 */
#include "framework/gui/widgets/CFlashWidget.h"

#include "engine/graphics/Graphics.h"
#include "engine/services/FlashWidget.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "framework/gui/ValueReaders.h"

namespace wv {
namespace gui {

const std::string CFlashWidget::kTypeId = "CFlashWidget";

// No resource manager is set and no movie opened here.
CFlashWidget::CFlashWidget() : engineWidget(std::make_shared<Brisk::FlashWidget>(0, nullptr)) {}

CFlashWidget::CFlashWidget(const std::string& movieName_, const std::string& id_, unsigned int layer_)
    : CBaseWidget(id_, layer_), engineWidget(std::make_shared<Brisk::FlashWidget>(0, nullptr)),
      movieName(movieName_) {
    engineWidget->SetResourceManager(g_ResourceManager);
    engineWidget->OpenMovie(movieName);
}

CFlashWidget::CFlashWidget(const CLoader::CTemplate* t)
    : engineWidget(std::make_shared<Brisk::FlashWidget>(0, nullptr)) {
    CFlashWidget::LoadFromTemplate(t);
}

CFlashWidget::~CFlashWidget() = default;

const std::string& CFlashWidget::GetTypeId() const { return kTypeId; }

int CFlashWidget::MovieDimension(const std::string& text) { return StringToInt(text); }

void CFlashWidget::PlayFlash(const std::string& name, bool resize) {
    movieName = name;
    // Stand-in pictures come from the framework's resources.
    engineWidget->SetResourceManager(g_ResourceManager);
    engineWidget->OpenMovie(movieName);
    if (!resize) return;
    const int h = MovieDimension(engineWidget->ReadVariable("height"));
    const int w = MovieDimension(engineWidget->ReadVariable("width"));
    Resize(float(w), float(h));
}

void CFlashWidget::Resize(float newWidth, float newHeight) {
    CBaseWidget::Resize(newWidth, newHeight);
    // Example: 99.7 x 50.2 becomes 99 x 50.
    engineWidget->Reposition(0, 0, TruncateToInt(newWidth), TruncateToInt(newHeight));
}

void CFlashWidget::LoadFromTemplate(const CLoader::CTemplate* t) {
    std::string name;
    if (t && t->FindAttribute("flash", name)) PlayFlash(name, true);
    CBaseWidget::LoadFromTemplate(t);
}

void CFlashWidget::Draw(Brisk::Graphics* g) {
    g->SaveState();
    // The guard restores the saved state when Draw returns, including what PrepareGraphics
    // changed.
    Brisk::GraphicsStateGuard restore(g);
    PrepareGraphics(g);
    engineWidget->Paint(g);
}

// The elapsed time is unused.
void CFlashWidget::Update(float) { engineWidget->Tick(); }

}  // namespace gui
}  // namespace wv
