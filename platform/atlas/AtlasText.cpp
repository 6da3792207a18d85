/*
 * Reads the atlas into faces once, when built, and renders a text from the face whose em height
 * matches exactly; an unreadable atlas leaves no faces, so every render refuses.
 */
#include "platform/atlas/AtlasText.h"

namespace platform::atlas {

AtlasText::AtlasText(std::span<const std::uint8_t> atlas)
{
    if (auto faces = Read(atlas, fault_))
        faces_ = std::move(*faces);
}

bool AtlasText::Render(const std::string& text, int pixelHeight, TextMask& mask)
{
    for (const Face& face : faces_) {
        if (face.EmHeight != pixelHeight)
            continue;
        if (text.empty()) {
            mask = TextMask{0, face.CellHeight, {}};
            return true;
        }
        // EmptyLine and UnknownCharacter both refuse, and neither writes the mask.
        return Compose(face, text, mask) == Composed::Done;
    }
    return false;
}

std::vector<int> AtlasText::EmHeights() const
{
    std::vector<int> heights;
    for (const Face& face : faces_)
        heights.push_back(face.EmHeight);
    return heights;
}

} // namespace platform::atlas
