// Texts, images and raw images; picture files for them (decoded once per distinct file content,
// so a sprite used by many buttons is one picture the renderer uploads once).
// Depends on engine/web/picture.h (the decoder) and engine/core.
#include "engine/ui/graphic.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace engine {

namespace {

// Remembers pictures without owning them: both maps hold weak pointers, so a picture is freed when
// its last user lets go, and a later load decodes it again. One map finds a picture by its
// content, the other finds the file name of a picture in hand.
struct PictureCache {
    std::unordered_map<std::string, std::weak_ptr<const Picture>> byContent;  // file + content hash
    struct Named {
        std::weak_ptr<const Picture> picture;
        std::string file;
    };
    // Keyed by raw address, which a later picture may reuse; the weak pointer beside the name
    // tells whether the entry still belongs to the picture asked about.
    std::unordered_map<const Picture*, Named> names;
    std::size_t pruneAt = 64;

    // Sweeps expired entries only once the maps have grown to the threshold, then sets the next
    // one from what survived. With 100 entries left, the next sweep waits for 264, so the cost
    // stays small per load.
    void prune() {
        if (byContent.size() + names.size() < pruneAt) return;
        for (auto it = byContent.begin(); it != byContent.end();) it = it->second.expired() ? byContent.erase(it) : ++it;
        for (auto it = names.begin(); it != names.end();) it = it->second.picture.expired() ? names.erase(it) : ++it;
        pruneAt = 2 * (byContent.size() + names.size()) + 64;
    }
};

PictureCache& cache() {
    static PictureCache c;
    return c;
}

std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    // Walks the bytes as unsigned, so values above 127 do not sign-extend into the upper bits. The
    // multiplication wraps at 64 bits, which is well defined for unsigned types.
    for (unsigned char ch : s) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

// Text shown for a picture: its file name if the cache knows it, otherwise its size, as in
// "(picture 64x32)". Empty for no picture.
std::string pictureText(const std::shared_ptr<const Picture>& p) {
    if (!p) return {};
    std::string n = PictureFiles::nameOf(p);
    if (!n.empty()) return n;
    return "(picture " + std::to_string(p->width) + "x" + std::to_string(p->height) + ")";
}

// Reads a file name (or null) into a picture; reports with ctx.error and leaves `out` empty on failure.
bool readPicture(const Value& j, std::string& file, std::shared_ptr<const Picture>& out, LoadContext& ctx) {
    // Both outputs are cleared first, so every failing path leaves them empty and no old picture
    // lingers under a new name.
    out.reset();
    file.clear();
    // Null, like the empty name further down, is a valid way to say "no picture" and succeeds.
    if (std::holds_alternative<std::monostate>(j)) return true;
    const auto* text = std::get_if<std::string>(&j);
    if (!text) {
        ctx.error("a picture is a file name inside the asset folder");
        return false;
    }
    std::string name = *text;
    if (name.empty()) return true;
    std::string why;
    auto p = PictureFiles::load(ctx, name, why);
    if (!p) {
        ctx.error("picture \"" + name + "\" " + why);
        return false;
    }
    // Set only after the load succeeded, so a file name is never left without its picture.
    file = name;
    out = std::move(p);
    return true;
}

}  // namespace

Sprite Sprite::fromPicture(std::shared_ptr<const Picture> p, std::string name) {
    Sprite s;
    s.picture = std::move(p);
    s.file = std::move(name);
    return s;
}

// Decodes without looking in the cache or adding to it, so a picture obtained this way has no name
// for `nameOf`.
std::shared_ptr<const Picture> PictureFiles::decode(const std::string& bytes, std::string& error) {
    return decodePicture(bytes, PictureLimits{maxSide, static_cast<std::int64_t>(maxSide) * maxSide, nullptr}, error);
}

// The file is read on each call and only the decoding is saved. That is how changed content under
// the same name is noticed: its key differs and it is decoded anew.
std::shared_ptr<const Picture> PictureFiles::load(LoadContext& ctx, const std::string& file, std::string& error) {
    std::string bytes;
    if (!ctx.readFile(file, bytes)) {
        error = "could not be read";
        return nullptr;
    }
    PictureCache& c = cache();
    // Name, size and hash together, in the form "a.png", newline, "120:" and the hash. As the name
    // is part of the key, equal bytes under two names become two pictures, each with its own name.
    std::string key = file + '\n' + std::to_string(bytes.size()) + ':' + std::to_string(fnv1a(bytes));
    // An entry whose picture has been freed does not count as a hit; it is decoded again and the
    // entry overwritten below.
    if (auto it = c.byContent.find(key); it != c.byContent.end())
        if (auto live = it->second.lock()) return live;
    auto pic = decode(bytes, error);
    if (!pic) return nullptr;
    c.prune();
    c.byContent[key] = pic;
    c.names[pic.get()] = {pic, file};
    return pic;
}

// Comparing the locked pointer with `p` guards against a freed picture's address being reused,
// which would otherwise return the old picture's file name.
std::string PictureFiles::nameOf(const std::shared_ptr<const Picture>& p) {
    if (!p) return {};
    auto& names = cache().names;
    auto it = names.find(p.get());
    if (it == names.end() || it->second.picture.lock() != p) return {};
    return it->second.file;
}

// ---- codecs ------------------------------------------------------------------------------------

const Codec& CodecFor<Sprite>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::Custom;
        k.typeName = "sprite";
        // "file.png", null, or {"file": "file.png", "pivot": [x, y]}.
        k.read = [](void* field, const Value& j, LoadContext& ctx) {
            auto& s = *static_cast<Sprite*>(field);
            // Starts from the defaults, so a value without a pivot does not inherit the field's
            // previous one.
            s = Sprite{};
            const Value* file = &j;
            if (std::holds_alternative<ValueMap>(j)) {
                file = j.member("file");
                if (!file) {
                    ctx.error("a sprite object needs its \"file\"");
                    return false;
                }
                if (const Value* p = j.member("pivot")) {
                    // Read into a local, so a pivot that fails to read never reaches the field.
                    Vec2 pivot = s.pivot;
                    if (!codecOf<Vec2>().read(&pivot, *p, ctx)) return false;
                    s.pivot = pivot;
                }
            }
            Vec2 pivot = s.pivot;
            if (!readPicture(*file, s.file, s.picture, ctx)) {
                // Also drops a pivot that was already read: a sprite whose picture fails ends up
                // wholly default.
                s = Sprite{};
                return false;
            }
            s.pivot = pivot;
            return true;
        };
        // Gives the sprite's own file name first, then whatever the cache or the picture's size
        // can tell. The pivot is not part of this value.
        k.toValue = [](const void* field) -> Value {
            const auto& s = *static_cast<const Sprite*>(field);
            if (!s.file.empty()) return s.file;
            return pictureText(s.picture);
        };
        k.fromValue = [](void* field, const Value& v) {
            // Only clearing is possible by value; pictures come from files or downloads.
            const auto* t = std::get_if<std::string>(&v);
            // Anything but an empty text is refused and the field stays unchanged.
            if (!t || !t->empty()) return false;
            *static_cast<Sprite*>(field) = Sprite{};
            return true;
        };
        return k;
    }();
    return c;
}

// A bare picture field has no place for a file name, so its text form relies on the cache's names,
// and it takes no pivot.
const Codec& CodecFor<std::shared_ptr<const Picture>>::get() {
    static const Codec c = [] {
        Codec k;
        k.kind = FieldKind::Custom;
        k.typeName = "picture";
        k.read = [](void* field, const Value& j, LoadContext& ctx) {
            auto& p = *static_cast<std::shared_ptr<const Picture>*>(field);
            // Needed only for the call; the name is dropped afterwards.
            std::string file;
            return readPicture(j, file, p, ctx);
        };
        k.toValue = [](const void* field) -> Value {
            return pictureText(*static_cast<const std::shared_ptr<const Picture>*>(field));
        };
        k.fromValue = [](void* field, const Value& v) {
            const auto* t = std::get_if<std::string>(&v);
            if (!t || !t->empty()) return false;
            static_cast<std::shared_ptr<const Picture>*>(field)->reset();
            return true;
        };
        return k;
    }();
    return c;
}

// Each text is paired with its constant by hand, so a new constant needs its own pair here.
ZV_ENUM(TextAnchor, {{"UpperLeft", TextAnchor::UpperLeft},
                     {"UpperCenter", TextAnchor::UpperCenter},
                     {"UpperRight", TextAnchor::UpperRight},
                     {"MiddleLeft", TextAnchor::MiddleLeft},
                     {"MiddleCenter", TextAnchor::MiddleCenter},
                     {"MiddleRight", TextAnchor::MiddleRight},
                     {"LowerLeft", TextAnchor::LowerLeft},
                     {"LowerCenter", TextAnchor::LowerCenter},
                     {"LowerRight", TextAnchor::LowerRight}});
ZV_ENUM(ImageType, {{"Simple", ImageType::Simple},
                    {"Sliced", ImageType::Sliced},
                    {"Tiled", ImageType::Tiled},
                    {"Filled", ImageType::Filled}});
ZV_ENUM(FillMethod, {{"Horizontal", FillMethod::Horizontal},
                     {"Vertical", FillMethod::Vertical},
                     {"Radial90", FillMethod::Radial90},
                     {"Radial180", FillMethod::Radial180},
                     {"Radial360", FillMethod::Radial360}});

// These two fields are listed once, on the base that Text, Image and RawImage name below.
ZV_TYPE(Graphic, engine::Behaviour) {
    t.field("color", &Graphic::color);
    t.field("raycastTarget", &Graphic::raycastTarget);
}

ZV_TYPE(Text, engine::Graphic) {
    t.field("text", &Text::text);
    t.field("font", &Text::font);
    t.field("fontSize", &Text::fontSize);
    t.field("alignment", &Text::alignment);
}

// `sprite` is a Sprite, so it accepts a file name, null or an object with a pivot.
ZV_TYPE(Image, engine::Graphic) {
    t.field("sprite", &Image::sprite);
    t.field("type", &Image::type);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillOrigin", &Image::fillOrigin);
    t.field("fillClockwise", &Image::fillClockwise);
    t.field("fillAmount", &Image::fillAmount);
    t.field("preserveAspect", &Image::preserveAspect);
}

// `texture` is a plain picture, so unlike an Image's sprite it accepts only a file name or null.
ZV_TYPE(RawImage, engine::Graphic) {
    t.field("texture", &RawImage::texture);
    t.field("uvRect", &RawImage::uvRect);
}

}  // namespace engine
