#include "engine/KVImageProcessingOperation.h"

#include "engine/ImageOrientation.h"
#include "engine/KVImageProcessor.h"
#include "engine/KVImageSaver.h"
#include "engine/KVJpegTools.h"
#include "engine/KVMetadataPreparation.h"
#include "engine/KVOutputFileType.h"
#include "engine/KVOutputPath.h"
#include "engine/KVPreviewHelper.h"
#include "engine/PhotoSizeLimit.h"
#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/MainThread.h"
#include "platform/TemporaryOutputFile.h"

#include <QFile>

#include <vips/vips8>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileTypes::typeOfFile;
using OutputType = KVFormatSettings::KVOutputType;

namespace {

// The largest photo that is held in memory while its watermarks are composited (a few tens of
// megabytes); larger ones stay streamed.
constexpr qint64 maximumPixelsHeldForMarks = 8'000'000;

// The orientation the source's pixels are stored in, as its metadata says (and as the output's
// metadata will say again); 1 when missing or not one of the eight values.
int storedOrientation(const platform::ImageProperties &properties)
{
    const qint64 value = properties.orientation.value_or(1);
    return value >= 1 && value <= 8 ? int(value) : 1;
}

bool isJpeg(const std::optional<QString> &type)
{
    return type == QLatin1String(platform::FileTypes::jpeg);
}

bool isPng(const std::optional<QString> &type)
{
    return type == QLatin1String(platform::FileTypes::png);
}

} // namespace

KVImageProcessingOperation::KVImageProcessingOperation(QString imagePath, qint64 serialNumber,
    QString outputDirectoryPath, std::shared_ptr<const KVBatchSettings> settings,
    std::shared_ptr<KVOutputReservations> reservations, Handler completionHandler, Handler failureHandler)
    : m_imagePath(std::move(imagePath))
    , m_serialNumber(serialNumber)
    , m_outputDirectoryPath(std::move(outputDirectoryPath))
    , m_settings(std::move(settings))
    , m_reservations(std::move(reservations))
    , m_completionHandler(std::move(completionHandler))
    , m_failureHandler(std::move(failureHandler))
{ }

std::optional<QString> KVImageProcessingOperation::outputPath() const
{
    std::lock_guard lock(m_mutex);
    return m_outputPath;
}

std::shared_ptr<platform::ChildProcess> KVImageProcessingOperation::optimizationProcess() const
{
    std::lock_guard lock(m_mutex);
    return m_optimizationProcess;
}

void KVImageProcessingOperation::setOptimizationProcess(std::shared_ptr<platform::ChildProcess> process)
{
    std::lock_guard lock(m_mutex);
    m_optimizationProcess = std::move(process);
}

void KVImageProcessingOperation::setCancellationPointObserverForTesting(std::function<void(int)> observer)
{
    m_cancellationPointObserver = std::move(observer);
}

void KVImageProcessingOperation::cancel()
{
    platform::Operation::cancel();
    m_cancelled->store(true);
    std::shared_ptr<platform::ChildProcess> process = optimizationProcess();
    if (process)
        process->terminate();
}

void KVImageProcessingOperation::main()
{
    // Nothing may leave a worker thread; a surprise becomes this photo's failure.
    try {
        processImage();
    } catch (const vips::VError &) {
        // Its text is the image library's, shared by every thread: it may be another photo's.
        didFail(QStringLiteral("the image library failed on this photo"));
    } catch (const std::exception &error) {
        didFail(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        didFail(QStringLiteral("an unexpected error"));
    }
    if (!m_reservations)
        return;
    // The photos after this one need not wait for a name it never took; and a name it took but
    // wrote nothing under is no output of the batch, so a stop leaves whatever appears there.
    m_reservations->turns().endTurn(m_serialNumber);
    const std::optional<QString> reserved = outputPath();
    if (reserved && !m_outputWritten.load())
        m_reservations->giveUp(*reserved);
}

bool KVImageProcessingOperation::cancellationPoint()
{
    if (m_cancellationPointObserver)
        m_cancellationPointObserver(++m_cancellationPoints);
    return isCancelled();
}

void KVImageProcessingOperation::processImage()
{
    if (cancellationPoint())
        return;
    if (!platform::Files::fileExists(m_imagePath)) {
        didFail(QStringLiteral("the file does not exist"));
        return;
    }
    // Only regular files are read: a pipe or device named like a photo would block the worker.
    if (!platform::Files::isRegularFile(m_imagePath)) {
        didFail(QStringLiteral("not a regular file"));
        return;
    }
    if (!m_settings || !m_reservations) {
        didFail(QStringLiteral("the batch has no settings"));
        return;
    }
    // Reading the header tells whether the file is an image this engine can decode.
    const std::optional<platform::ImageSource> source = platform::ImageSource::open(m_imagePath);
    if (!source) {
        didFail(QStringLiteral("not an image Korvane can read, or its header is damaged"));
        return;
    }
    if (!PhotoSizeLimit::allows(source->info().size)) {
        didFail(PhotoSizeLimit::refusal(source->info().size));
        return;
    }
    if (m_settings->copiesInsteadOfRendering())
        copySource();
    else
        renderOutput(*source);
}

void KVImageProcessingOperation::copySource()
{
    const QString extension = platform::Files::pathExtension(m_imagePath);
    const std::optional<QString> reservedPath = reserveOutputPath(extension);
    if (!reservedPath) {
        didFail(QStringLiteral("no output file can be made in %1").arg(m_outputDirectoryPath));
        return;
    }
    if (cancellationPoint())
        return;
    QString error;
    const std::optional<QString> outputPath = platform::Files::copyFile(
        m_imagePath, *reservedPath, [this] { return isCancelled(); },
        [this, extension] { return reserveNextOutputPath(extension); }, &error);
    if (!outputPath) {
        if (!isCancelled())
            didFail(error);
        return;
    }
    m_outputWritten.store(true);
    if (!m_settings->optimizeSettings.isOptimizeEnabled()) {
        didFinish(*outputPath);
        return;
    }
    const std::optional<QString> type = typeOfFile(m_imagePath);
    if (!isJpeg(type) && !isPng(type)) {
        didFinish(*outputPath);
        return;
    }
    optimizeOutput(*outputPath);
}

// What the full path learns of the photo and chooses for its output, handed from step to step.
struct KVImageProcessingOperation::Rendering
{
    /// The source's metadata, and the orientation its pixels are stored in.
    platform::ImageProperties properties;
    int orientation = 1;
    std::optional<QString> sourceType;
    OutputType outputType = OutputType::dontChange;
    KVOutputFileType output;
    /// The quality written into a JPEG output's metadata; none when it carries none.
    std::optional<double> compressionQuality;
    /// The photo, upright until it is brought into the output's layout.
    platform::Image image;

    bool writesJpeg() const { return outputType == OutputType::dontChange || outputType == OutputType::JPEG; }
    /// The optimiser runs on JPEG output from a JPEG source and PNG output from a PNG source.
    bool optimizable() const
    {
        return (isJpeg(sourceType) && writesJpeg())
            || (isPng(sourceType) && (outputType == OutputType::dontChange || outputType == OutputType::PNG));
    }
    /// Outputs that carry an orientation value keep the source's stored layout; the others are
    /// written upright.
    bool keepsStoredLayout() const { return KVImageSaver::keepsStoredOrientation(output.fileType); }
};

void KVImageProcessingOperation::renderOutput(const platform::ImageSource &source)
{
    if (cancellationPoint())
        return;
    Rendering rendering = describeOutput();
    // The name is taken as soon as the output's type is known, in the photos' order.
    const std::optional<QString> outputPath = reserveOutputPath(rendering.output.pathExtension);
    if (!outputPath) {
        didFail(QStringLiteral("no output file can be made in %1").arg(m_outputDirectoryPath));
        return;
    }
    if (!decodeUpright(source, rendering))
        return;
    if (!drawWatermarks(rendering))
        return;
    if (!bringIntoOutputLayout(rendering))
        return;
    if (cancellationPoint())
        return;
    saveOutput(source, rendering, *outputPath);
}

KVImageProcessingOperation::Rendering KVImageProcessingOperation::describeOutput()
{
    const KVFormatSettings &format = m_settings->formatSettings;
    Rendering rendering;
    rendering.properties = platform::ImageProperties::readFromFile(m_imagePath);
    rendering.orientation = storedOrientation(rendering.properties);
    rendering.sourceType = typeOfFile(m_imagePath);
    bool keepOriginalQuality = true;
    double quality = 0.8;
    if (format.isFormatEnabled()) {
        rendering.outputType = format.fileType;
        keepOriginalQuality = format.keepOriginalQuality;
        quality = double(format.quality) / 100.0;
    }
    rendering.output =
        KVOutputFileType::forOutputType(rendering.outputType, m_imagePath, rendering.sourceType);

    // The compression quality travels with the metadata of JPEG output from a JPEG source. JPEG
    // output from any other source takes the user's quality when the original one is not kept.
    if (rendering.writesJpeg() && isJpeg(rendering.sourceType)) {
        if (!keepOriginalQuality)
            rendering.compressionQuality = quality;
        else if (const double estimate = KVJpegTools::estimateJpegQuality(m_imagePath); estimate > 0)
            rendering.compressionQuality = estimate / 100.0;
        if (rendering.compressionQuality)
            m_jpegQuality.store(*rendering.compressionQuality);
    } else if (!keepOriginalQuality) {
        m_jpegQuality.store(quality);
    }
    return rendering;
}

bool KVImageProcessingOperation::decodeUpright(const platform::ImageSource &source, Rendering &rendering)
{
    // Decoded as a stream, and for a resize only as large as the target needs (JPEG decodes at
    // 1/2, 1/4 or 1/8 as long as that still covers it). The target comes from the whole upright photo.
    const bool turnsSides = rendering.orientation >= 5;
    const bool resizes = m_settings->resizeCounts();
    const QSize uprightSize = turnsSides ? source.info().size.transposed() : source.info().size;
    const QSize target =
        resizes ? KVPreviewHelper::targetSize(m_settings->resizeSettings, uprightSize) : QSize();
    if (resizes && !PhotoSizeLimit::allows(target)) {
        didFail(PhotoSizeLimit::resizeRefusal(target));
        return false;
    }
    const QSize storedTarget = turnsSides ? target.transposed() : target;
    platform::LoadOptions loading;
    loading.access = platform::PixelAccess::sequential;
    if (resizes)
        loading.minimumSize = storedTarget;
    const std::optional<platform::Image> decoded = source.image(loading);
    if (!decoded) {
        didFail(QStringLiteral("the photo cannot be decoded"));
        return false;
    }
    if (cancellationPoint())
        return false;

    // Scaled in the stored layout to the upright target turned with it, then turned upright: the
    // Lanczos scale is separable, so this gives the pixels of turning first, while the decoded photo
    // streams straight into the scale and only the smaller image is turned.
    platform::Image image = *decoded;
    if (resizes) {
        if (std::optional<platform::Image> scaled =
                image.scaled(storedTarget.width(), storedTarget.height())) {
            image = *scaled;
        } else if (decoded->size() != source.info().size) {
            // The reduced decode is no photo of the asked size; better no output than a wrong one.
            didFail(QStringLiteral("the photo cannot be resized"));
            return false;
        }
    }
    rendering.image = fixOrientation(image, rendering.orientation);
    return true;
}

bool KVImageProcessingOperation::drawWatermarks(Rendering &rendering)
{
    if (cancellationPoint())
        return false;
    const KVBatchSettings &settings = *m_settings;
    if (!settings.anyWatermarkTakesEffect())
        return true;
    platform::Image &image = rendering.image;
    // A photo of moderate size (a scaled one, typically) is held in memory, so that each mark is
    // blended only where it lies instead of in a pass over the whole streamed photo.
    if (image.access() == platform::PixelAccess::sequential
        && qint64(image.width()) * image.height() <= maximumPixelsHeldForMarks)
        image = image.copiedToMemory().value_or(image);
    for (const std::shared_ptr<KVWatermark> &watermark : settings.watermarks) {
        // A photo is never reported done without a mark it was given.
        QString failure;
        image = KVImageProcessor::shared().applyWatermark(*watermark, image, m_imagePath,
            settings.watermarkPictures.get(), &failure, [this] { return isCancelled(); });
        if (cancellationPoint())
            return false;
        if (!failure.isEmpty()) {
            didFail(failure);
            return false;
        }
    }
    return true;
}

bool KVImageProcessingOperation::bringIntoOutputLayout(Rendering &rendering)
{
    if (rendering.orientation == 1 || !rendering.keepsStoredLayout())
        return true;
    // Back to the stored layout, which the orientation value kept in the metadata describes.
    const std::optional<platform::Image> stored = rendering.image.unoriented(rendering.orientation);
    if (!stored) {
        didFail(QStringLiteral("the photo cannot be turned back to its stored orientation"));
        return false;
    }
    rendering.image = *stored;
    return true;
}

void KVImageProcessingOperation::saveOutput(
    const platform::ImageSource &source, const Rendering &rendering, const QString &outputPath)
{
    const KVBatchSettings &settings = *m_settings;
    std::optional<platform::ImageProperties> properties =
        KVMetadataPreparation::outputProperties(rendering.properties,
            KVMetadataPreparation::keptKinds(settings.metadataSettings), rendering.compressionQuality);
    // An upright output says so, and the saver leaves its pixels as they are.
    if (!rendering.keepsStoredLayout())
        properties = KVImageSaver::uprightProperties(std::move(properties));
    KVSaveContext context;
    context.sourceFormat = source.info().format;
    context.anyWatermarkTakesEffect = settings.anyWatermarkTakesEffect();
    context.colorManagementEnabled = settings.colorManagementEnabled;
    context.jpegQuality = m_jpegQuality.load();
    context.isCancelled = [this] { return isCancelled(); };
    context.nextFreeOutputPath = [this, extension = rendering.output.pathExtension] {
        return reserveNextOutputPath(extension);
    };
    QString error;
    QString writtenPath;
    const bool saved = KVImageSaver::saveImage(
        rendering.image, properties, outputPath, rendering.output.fileType, context, &error, &writtenPath);
    m_outputWritten.store(saved);
    if (saved && settings.optimizeSettings.isOptimizeEnabled() && rendering.optimizable()) {
        optimizeOutput(writtenPath);
        return;
    }
    if (cancellationPoint())
        return;
    if (saved)
        didFinish(writtenPath);
    else if (!source.decodesCompletely())
        // The pixels are decoded while the output is written, so a file damaged or cut short after
        // its header fails only here; that is the source's fault, not the writer's.
        didFail(QStringLiteral("the photo cannot be read: its data is damaged or cut short"));
    else
        didFail(error);
}

void KVImageProcessingOperation::optimizeOutput(const QString &outputPath)
{
    if (cancellationPoint())
        return;
    const bool ran =
        KVOptimizerRunner::runOptimizer(outputPath, m_settings->optimizeSettings.optimizeLevel, *this);
    if (cancellationPoint())
        return;
    if (ran)
        didFinish(outputPath);
    else
        didFail(QStringLiteral("the optimiser %1 cannot be run").arg(KVOptimizerRunner::executableName()));
}

std::optional<QString> KVImageProcessingOperation::reserveOutputPath(const QString &extension)
{
    KVPhotoOrderTurns &turns = m_reservations->turns();
    if (!turns.waitForTurn(m_serialNumber, [this] { return isCancelled(); }))
        return std::nullopt;
    KVOutputPath::Request request;
    request.imagePath = m_imagePath;
    request.serialNumber = m_serialNumber;
    request.outputDirectoryPath = m_outputDirectoryPath;
    request.renameSettings = m_settings->renameSettings;
    request.rootFoldersDictionary = m_settings->rootFoldersDictionary;
    std::optional<QString> path =
        KVOutputPath::determineOutputPathWithPathExtension(request, extension, *m_reservations);
    turns.endTurn(m_serialNumber);
    std::lock_guard lock(m_mutex);
    m_outputPath = path;
    return path;
}

std::optional<QString> KVImageProcessingOperation::reserveNextOutputPath(const QString &extension)
{
    if (const std::optional<QString> taken = outputPath())
        m_reservations->giveUp(*taken);
    return reserveOutputPath(extension);
}

void KVImageProcessingOperation::didFinish(const QString &outputPath)
{
    report(m_completionHandler, KVPhotoOutcome::success(m_imagePath, outputPath));
}

void KVImageProcessingOperation::didFail(const QString &reason)
{
    report(m_failureHandler, KVPhotoOutcome::failure(m_imagePath, reason));
}

void KVImageProcessingOperation::report(const Handler &handler, const KVPhotoOutcome &outcome)
{
    // One report at most, and none once cancelled: checked here and again on the main thread,
    // since a cancel can arrive while the report is on its way.
    if (isCancelled() || m_reported.exchange(true) || !handler)
        return;
    platform::mainThread::post([handler, outcome, cancelled = m_cancelled] {
        if (!cancelled->load())
            handler(outcome);
    });
}
