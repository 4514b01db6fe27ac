#pragma once
// Pictures of windows written into the build folder's shots/, for people to look at. A
// picture of another size than the widget, or of one colour only, shows nothing worth
// looking at and fails the test that took it.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <string>

#include <gtest/gtest.h>

namespace kep::test {

inline bool IsBlankPicture(const QImage& image) {
    if (image.isNull()) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

inline void SaveShot(QWidget& widget, const std::string& name) {
    QDir().mkpath(ZUMVO_SHOTS_DIR);
    const QPixmap picture = widget.grab();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), widget.size()) << name;
    EXPECT_FALSE(IsBlankPicture(picture.toImage())) << name;
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(ZUMVO_SHOTS_DIR) + name + ".png")))
        << name;
}

}  // namespace kep::test
