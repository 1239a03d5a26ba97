// The drawable UI elements: texts, images (a sprite, tint, fill) and raw images (a decoded
// picture). Headless they are only state; the desktop renderer draws exactly these fields.
// Pictures named in scene files are read through the loader and decoded like downloads
// (engine/web/picture.h).
// Depends on engine/core, engine/web/web.h (Picture), engine/ui/rect_transform.h, unit_float.h.
#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/unit_float.h"
#include "engine/web/web.h"

namespace engine {

// A picture for a UI image: the whole of a decoded picture. Scene files name the file inside
// the asset folder ("ui/lock.png"); at run time one can be made from any picture (a download).
struct Sprite {
    std::string file;                        // where it came from; empty for one made at run time
    std::shared_ptr<const Picture> picture;  // null: no picture
    Vec2 pivot{0.5f, 0.5f};

    bool empty() const { return !picture; }
    int width() const { return picture ? picture->width : 0; }
    int height() const { return picture ? picture->height : 0; }
    static Sprite fromPicture(std::shared_ptr<const Picture> p, std::string name = {});
    bool operator==(const Sprite& o) const { return picture == o.picture && file == o.file; }
};
template <>
struct CodecFor<Sprite> {
    static const Codec& get();
};
// Raw-image textures and lists of them in game scripts use the same file form.
template <>
struct CodecFor<std::shared_ptr<const Picture>> {
    static const Codec& get();
};

// Decoding of picture files, shared by the codecs above.
class PictureFiles {
public:
    // Pictures larger than this on a side are refused (as for downloads).
    static constexpr int maxSide = 4096;
    // Decodes JPEG or PNG bytes to RGBA8; null and `error` set when it cannot.
    static std::shared_ptr<const Picture> decode(const std::string& bytes, std::string& error);
    // Reads `file` through the loader and decodes it; the same bytes give the same shared picture.
    static std::shared_ptr<const Picture> load(LoadContext& ctx, const std::string& file, std::string& error);
    // The file a live picture was decoded from, or "" when it did not come from a file.
    static std::string nameOf(const std::shared_ptr<const Picture>& p);
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;  // takes pointer hits (and so blocks what lies behind it)

    RectTransform* rectTransform() const { return getComponent<RectTransform>(); }
};

class Text : public Graphic {
public:
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }
    std::string text;
    std::string font;  // a font name; empty for the default font
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

class Image : public Graphic {
public:
    Sprite sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    UnitFloat fillAmount{1.0f};  // 0..1, clamped on every write; drawn only for type Filled
    bool preserveAspect = false;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<const Picture> texture;
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace engine
