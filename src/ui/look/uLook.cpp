// Interim: the designed pictures are not generated yet.
#include "ui/look/uLook.h"

#include "platform/uException.h"
#include "storage/uProgramFolder.h"
#include "storage/zpackage.h"

namespace kep::ui {

TLook::TLook() = default;

QPixmap TLook::Designed(const QString&) const { return {}; }

QPixmap TLook::Picture(const QString& entry) const {
    auto it = FSkin.find(entry);
    return it != FSkin.end() ? *it : Designed(entry);
}

void TLook::SetPicture(const QString& entry, const QPixmap& picture) { FSkin.insert(entry, picture); }
void TLook::Reset() { FSkin.clear(); }
QPixmap TLook::RankPicture(int) const { return {}; }
QPixmap TLook::UpdatePicture(int) const { return {}; }
QIcon TLook::AppIcon() const { return {}; }
QSize TLook::DesignSize(const QString&) { return {}; }

QPixmap TLook::LoadBitmap(const std::vector<uint8_t>& bytes, QSize) {
    QPixmap p;
    if (!p.loadFromData(bytes.data(), static_cast<unsigned>(bytes.size()), "BMP"))
        throw Exception("Bitmap image is not valid");
    return p;
}

std::unique_ptr<TZPackage> TLook::OpenSkinPack(const std::string& skin, uint64_t key) {
    auto pack = std::make_unique<TZPackage>();
    pack->SetKey(static_cast<int64_t>(key));
    pack->Open(ProgramDataFolder() + "skins/" + skin + ".dat", true);
    return pack;
}

QPixmap TLook::ExtractBitmap(TZPackage& pack, const QString& entry) {
    TMemoryStream stream;
    if (!pack.Extract(entry.toStdString(), stream))
        throw Exception("Entry " + entry.toStdString() + " not found");
    stream.SetPosition(0);
    const auto bytes = stream.Bytes();
    return LoadBitmap(std::vector<uint8_t>(bytes.begin(), bytes.end()), DesignSize(entry));
}

} // namespace kep::ui
