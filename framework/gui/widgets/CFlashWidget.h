#pragma once
// Shows a movie of the engine's movie host inside the framework's widget
// tree: the widget owns one engine host widget, not attached to the engine's
// tree, and hands it its updates, drawing and size. It takes no input. Where
// no player exists (always, on Linux) the host shows the movie's still
// stand-in picture, if any, and reads its size as the movie's.
// Template keyword "flash_widget".
#include <memory>
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CBaseWidget.h"

namespace Brisk {
class FlashWidget;
}

namespace wv {
namespace gui {

class CFlashWidget : public CBaseWidget {
public:
    // No movie (for archives).
    CFlashWidget();
    // Opens the movie; the size stays 0 x 0 (PlayFlash with resize takes the
    // movie's size).
    CFlashWidget(const std::string& movieName, const std::string& id, unsigned int layer);
    // No movie unless the template's "flash" names one.
    explicit CFlashWidget(const CLoader::CTemplate* t);
    ~CFlashWidget() override;

    void Draw(Brisk::Graphics* g) override;
    // Ticks the engine widget once (it keeps its own time).
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;
    // The engine widget takes the size, truncated toward zero, at (0, 0).
    void Resize(float newWidth, float newHeight) override;
    // Key "flash" (PlayFlash with resize), then the base keys, so that a
    // template's "width" and "height" win over the movie's size.
    void LoadFromTemplate(const CLoader::CTemplate* t) override;

    // Opens the movie (its name is kept whether it opens or not); with
    // `resize`, the widget takes the movie's "width" and "height".
    void PlayFlash(const std::string& movieName, bool resize);
    const std::string& GetMovieName() const { return movieName; }
    Brisk::FlashWidget& GetEngineWidget() const { return *engineWidget; }

    // A movie variable as a size: the leading decimal integer (blanks and a
    // sign allowed), 0 when there is none, limited to the int range.
    static int MovieDimension(const std::string& text);

    static const std::string kTypeId;

private:
    // Made with the widget and never replaced.
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::shared_ptr<Brisk::FlashWidget> engineWidget;
    std::string movieName;
};

}  // namespace gui
}  // namespace wv
