// Makes the benchmark's photos and logo, the same bytes on every run:
// - 24 photos of 6000 × 4000 and 8 of 4032 × 3024, JPEG at quality 92 with 4:2:0 chroma, as
//   cameras write them, with camera EXIF (a thumbnail included); every second photo of each
//   size is stored turned, with orientation 6;
//   all in the sub-folder "photos", with photos/corpus.txt, one line per photo: file name, stored
//   width and height, orientation;
// - logo.png, 400 × 200 with transparency, for the image watermark.
// The scenes have the statistics of real photos (sky, horizon, textured ground with detail at
// every scale, sensor noise), so that decoders and encoders do the work they do on camera files.
//
// Usage: bench_corpus FOLDER

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using vips::VImage;

constexpr int baseSeed = 20260;

struct PhotoSpec
{
    int width; // upright
    int height;
    int orientation;
    int seed;
};

VImage perlin(int width, int height, int cell, int seed)
{
    return VImage::perlin(width, height, VImage::option()->set("cell_size", cell)->set("seed", seed));
}

// Fractal noise: Perlin octaves from `largest` down to 4 pixels, each octave's amplitude
// proportional to its size to the power `roughness` (1 gives the 1/f² spectrum of natural scenes).
VImage fractal(int width, int height, int largest, double roughness, int seed)
{
    VImage sum = VImage::black(width, height).cast(VIPS_FORMAT_FLOAT);
    for (int cell = largest, octave = 0; cell >= 4; cell /= 2, ++octave)
        sum = sum + perlin(width, height, cell, seed + octave) * std::pow(double(cell) / largest, roughness);
    return sum;
}

// v limited to [low, high].
VImage clamp(const VImage &v, double low, double high)
{
    return (v < low).ifthenelse(low, (v > high).ifthenelse(high, v));
}

VImage gauss(int width, int height, double sigma, int seed)
{
    return VImage::gaussnoise(
        width, height, VImage::option()->set("sigma", sigma)->set("mean", 0.0)->set("seed", seed));
}

// An upright scene of `width` × `height`, 8-bit sRGB.
VImage scene(int width, int height, int seed)
{
    const VImage xyz = VImage::xyz(width, height);
    const VImage x = xyz.extract_band(0).cast(VIPS_FORMAT_FLOAT);
    const VImage y = xyz.extract_band(1).cast(VIPS_FORMAT_FLOAT);

    // The horizon: a wavy line around 40 % to 55 % of the height, with hills.
    const double horizonLevel = height * (0.40 + 0.15 * ((seed / 1000 * 37) % 100) / 100.0);
    const VImage hills = fractal(width, height, 1024, 1.1, seed + 100) * (height * 0.08);
    const VImage depth = y - (hills + horizonLevel); // > 0 below the horizon
    const VImage ground = clamp(depth * (255.0 / 6.0) + 128.0, 0.0, 255.0); // blend weight

    // Sky: a vertical gradient with soft clouds.
    const VImage clouds = clamp(fractal(width, height, 1024, 0.9, seed + 200) * 90.0, 0.0, 255.0);
    const VImage skyFade = y / height;
    const VImage sky = VImage::bandjoin({skyFade * 60.0 + 95.0 + clouds, skyFade * 45.0 + 145.0 + clouds,
        skyFade * 10.0 + 215.0 + clouds * 0.8});

    // Ground: meadows, rocks and foliage with detail at every scale.
    const VImage tone = fractal(width, height, 512, 0.75, seed + 300);
    const VImage hue = fractal(width, height, 256, 0.8, seed + 400);
    const VImage stones =
        VImage::worley(width, height, VImage::option()->set("cell_size", 48)->set("seed", seed + 500));
    // Pebbles: sharp-edged specks, lighter than the soil.
    const VImage pebbles =
        (VImage::worley(width, height, VImage::option()->set("cell_size", 14)->set("seed", seed + 600)) < 3.5)
            .ifthenelse(45.0, 0.0);
    const VImage grain = fractal(width, height, 32, 0.35, seed + 700);
    const VImage detail = grain * 75.0 + stones * 0.9 + pebbles;
    const VImage light = tone * 70.0 + detail + 75.0 + x * (25.0 / width);
    const VImage land = VImage::bandjoin(
        {light * (0.85 + hue * 0.35) + 10.0, light * (1.0 - hue * 0.15) + 25.0, light * (0.55 - hue * 0.25)});

    VImage picture = ground.ifthenelse(land, sky, VImage::option()->set("blend", true));

    // Sensor noise: luminance noise shared by the channels plus a little colour noise.
    const VImage luminanceNoise = gauss(width, height, 3.0, seed + 800);
    picture = picture
        + VImage::bandjoin({luminanceNoise + gauss(width, height, 1.6, seed + 801),
            luminanceNoise + gauss(width, height, 1.2, seed + 802),
            luminanceNoise + gauss(width, height, 1.8, seed + 803)});
    return picture.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

bool writeExif(const QString &path, const PhotoSpec &spec, int index, const VImage &stored)
{
    try {
        const std::unique_ptr<Exiv2::Image> image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        char date[32];
        std::snprintf(date, sizeof date, "2026:05:%02d %02d:%02d:%02d", 1 + index % 28, 8 + index % 10,
            (index * 7) % 60, (index * 13) % 60);
        exif["Exif.Image.Make"] = "Example Camera Co.";
        exif["Exif.Image.Model"] = "EC-1";
        exif["Exif.Image.Orientation"] = uint16_t(spec.orientation);
        exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
        exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
        exif["Exif.Image.Software"] = "EC-1 Firmware 1.0";
        exif["Exif.Image.DateTime"] = date;
        exif["Exif.Image.Artist"] = "Example Studio";
        exif["Exif.Image.Copyright"] = "(c) 2026 Example Studio";
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250 + 50 * (index % 4));
        exif["Exif.Photo.FNumber"] = Exiv2::URational(56 + 8 * (index % 3), 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100 << (index % 4));
        exif["Exif.Photo.DateTimeOriginal"] = date;
        exif["Exif.Photo.DateTimeDigitized"] = date;
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(24 + 10 * (index % 5), 1);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(stored.width());
        exif["Exif.Photo.PixelYDimension"] = uint32_t(stored.height());
        exif["Exif.Photo.ColorSpace"] = uint16_t(1);
        exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "47/1 22/1 1234/100";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "8/1 32/1 4321/100";

        // The small preview cameras put in the EXIF block.
        const VImage thumbnail = stored.thumbnail_image(160);
        void *buffer = nullptr;
        size_t length = 0;
        vips_jpegsave_buffer(thumbnail.get_image(), &buffer, &length, "Q", 75, nullptr);
        if (buffer) {
            Exiv2::ExifThumb(exif).setJpegThumbnail(static_cast<const Exiv2::byte *>(buffer), long(length));
            g_free(buffer);
        }
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError &error) {
        std::fprintf(stderr, "bench_corpus: %s: %s\n", qPrintable(path), error.what());
        return false;
    }
}

bool writePhoto(const QString &path, const PhotoSpec &spec, int index)
{
    VImage stored = scene(spec.width, spec.height, spec.seed).copy_memory();
    if (spec.orientation == 6) // stored turned a quarter counter-clockwise; viewers turn it back
        stored = stored.rot(VIPS_ANGLE_D270).copy_memory();
    stored.jpegsave(path.toUtf8().constData(),
        VImage::option()->set("Q", 92)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON)->set("strip", true));
    return writeExif(path, spec, index, stored);
}

// The studio logo: a translucent rounded badge with an emblem and the studio's name, the rest
// transparent.
bool writeLogo(const QString &path)
{
    QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(6, 36, 388, 128), 36, 36);
    painter.fillPath(badge, QColor(20, 30, 60, 150));
    painter.setPen(QPen(QColor(255, 255, 255, 230), 5));
    painter.drawPath(badge);
    painter.setBrush(QColor(240, 170, 40, 240));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(90, 100), 70, 70);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawPolygon(QPolygonF({QPointF(55, 130), QPointF(90, 60), QPointF(125, 130)}));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 240));
    painter.drawText(
        QRectF(170, 50, 220, 100), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("EXAMPLE\nSTUDIO"));
    painter.end();
    return logo.save(path, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_corpus FOLDER\n");
        return 2;
    }
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    if (!std::getenv("VIPS_CONCURRENCY"))
        vips_concurrency_set(QThread::idealThreadCount());
    platform::exiv2Runtime::ensureStarted();
    const QDir base(QString::fromLocal8Bit(argv[1]));
    const QDir folder(base.filePath(QStringLiteral("photos")));
    if (!QDir().mkpath(folder.path()))
        return 1;

    std::vector<PhotoSpec> specs;
    for (int i = 0; i < 24; ++i)
        specs.push_back(i % 2 ? PhotoSpec {4000, 6000, 6, baseSeed + 1000 * i}
                              : PhotoSpec {6000, 4000, 1, baseSeed + 1000 * i});
    for (int i = 0; i < 8; ++i)
        specs.push_back(i % 2 ? PhotoSpec {3024, 4032, 6, baseSeed + 50000 + 1000 * i}
                              : PhotoSpec {4032, 3024, 1, baseSeed + 50000 + 1000 * i});

    QFile manifest(folder.filePath(QStringLiteral("corpus.txt")));
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    for (size_t i = 0; i < specs.size(); ++i) {
        const PhotoSpec &spec = specs[i];
        const QString name = QStringLiteral("photo-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString path = folder.filePath(name);
        try {
            if (!writePhoto(path, spec, int(i)))
                return 1;
        } catch (const vips::VError &error) {
            std::fprintf(stderr, "bench_corpus: %s: %s\n", qPrintable(path), error.what());
            return 1;
        }
        const bool turned = spec.orientation == 6;
        manifest.write(QStringLiteral("%1 %2 %3 %4\n")
                           .arg(name)
                           .arg(turned ? spec.height : spec.width)
                           .arg(turned ? spec.width : spec.height)
                           .arg(spec.orientation)
                           .toUtf8());
        std::printf("%s %.1f MB\n", qPrintable(name), QFileInfo(path).size() / 1e6);
        std::fflush(stdout);
    }
    manifest.close();
    if (!writeLogo(base.filePath(QStringLiteral("logo.png"))))
        return 1;
    return 0;
}
