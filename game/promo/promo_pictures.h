// What the catalogue and the big ad share about promotion pictures: the address of a picture in
// the maker's image folder and its download into an image holder.
// Names built from downloaded identifiers are percent-encoded as one URL path segment, so an
// identifier can never reach another folder or another host. Downloads go through the engine's
// web client (never blocking a frame); a failure leaves the holder empty and is logged.
// Depends on engine/web, engine/ui (RawImage as the image holder, Sprite).
#pragma once
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"

namespace game::promo {

// folder + name, the name percent-encoded as one path segment.
std::string pictureUrl(const std::string& folder, const std::string& name);

// Routine: requests `first` and waits; when it arrives without error its picture goes into the
// holder. Otherwise the same with `second` (when not empty); when both fail the holder stays empty.
engine::Routine loadPicture(engine::Ref<engine::RawImage> holder, std::string first, std::string second);

// A picture for a UI image covering the whole downloaded image, pivot at its centre; an empty
// sprite when there is no image.
engine::Sprite ConvertTextureToSprite(const std::shared_ptr<const engine::Picture>& fromTexture);

// Puts a downloaded picture into a picture slot of a promotion panel. An empty picture leaves the
// slot with the picture the panel brings along, or, when it has none, shows nothing there: a
// picture that did not arrive is never a blank rectangle.
void placeInSlot(engine::Image* slot, const engine::Sprite& picture);

// Copies the holder template under the template's parent; null when there is no template.
engine::RawImage* copyHolder(engine::GameObject* holderTemplate);

}  // namespace game::promo
