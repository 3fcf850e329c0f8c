#pragma once

#include "engine/KVBatchSettings.h"
#include "engine/KVOptimizerRunner.h"
#include "engine/KVOutputReservations.h"
#include "engine/KVPhotoOutcome.h"
#include "platform/ChildProcess.h"
#include "platform/OperationQueue.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class Image;
class ImageProperties;
class ImageSource;
} // namespace platform

/// The work of a batch on one photo: one source file in, one output file out.
///
/// The batch creates one operation per photo, all sharing the batch's settings snapshot and output
/// reservations, and adds them to its operation queue. Run by the queue, an operation either copies
/// the source to its output path (rename or optimise alone), or decodes it, turns it upright,
/// resizes it, composites the watermarks, restores the stored layout, and saves it as the chosen
/// type with the chosen metadata; JPEG and PNG outputs are then optimised when asked.
///
/// The output name is reserved as soon as the output's type is known, in turn after the photos
/// before this one (the reservations' turns), so the same photos get the same names in every run.
/// A name reserved but never written is given up when the operation ends.
///
/// It reports exactly once, success or failure, by calling one of its two handlers on the main
/// thread (always later, never from inside the call that runs it) with the photo's outcome: the
/// file written, or the reason it failed, learnt from this photo's own work. It reports not at all
/// once it has been cancelled: a cancel seen at any cancellation point, or arriving before the
/// report reaches the main thread, silences it. A cancel while the optimiser runs terminates the
/// optimiser.
class KVImageProcessingOperation : public platform::Operation, public KVOptimizerHost
{
public:
    using Handler = std::function<void(const KVPhotoOutcome &outcome)>;

    /// `settings` and `reservations` are the batch's; either missing makes the operation fail.
    KVImageProcessingOperation(QString imagePath, qint64 serialNumber, QString outputDirectoryPath,
        std::shared_ptr<const KVBatchSettings> settings, std::shared_ptr<KVOutputReservations> reservations,
        Handler completionHandler, Handler failureHandler);

    /// The source image's full path.
    const QString &imagePath() const { return m_imagePath; }
    /// The number of this file within the batch (the rename setting's number).
    qint64 serialNumber() const { return m_serialNumber; }
    /// The folder that receives the batch's output.
    const QString &outputDirectoryPath() const { return m_outputDirectoryPath; }
    /// The quality (a fraction) of a JPEG output: 0.8 until the operation has chosen it.
    double jpegQuality() const { return m_jpegQuality.load(); }
    /// The output path reserved for this photo, once chosen.
    std::optional<QString> outputPath() const;
    /// The optimiser child while it runs, and after.
    std::shared_ptr<platform::ChildProcess> optimizationProcess() const;

    void main() override;
    /// Marks the operation cancelled and terminates a running optimiser.
    void cancel() override;
    bool isCancelled() const override { return platform::Operation::isCancelled(); }
    /// Keeps the optimiser child so that `cancel` can terminate it.
    void setOptimizationProcess(std::shared_ptr<platform::ChildProcess> process) override;

    /// Called at each cancellation point with its number (1, 2, ...) before the test; lets tests
    /// cancel at a chosen point.
    void setCancellationPointObserverForTesting(std::function<void(int)> observer);

private:
    // The steps; each ends by reporting, or by returning silently when cancelled.
    void processImage();
    void copySource();
    void renderOutput(const platform::ImageSource &source);
    // The full path's steps, in order. Those returning a bool return false once they have reported
    // a failure or met a cancel.
    struct Rendering;
    /// Reads the metadata and settles the output's type, extension and quality.
    Rendering describeOutput();
    /// Decodes the photo (reduced when a resize allows), resizes it and turns it upright.
    bool decodeUpright(const platform::ImageSource &source, Rendering &rendering);
    bool drawWatermarks(Rendering &rendering);
    /// Turns the photo back into its stored layout when the output type carries an orientation.
    bool bringIntoOutputLayout(Rendering &rendering);
    /// Writes the output, then optimises it or reports.
    void saveOutput(
        const platform::ImageSource &source, const Rendering &rendering, const QString &outputPath);
    /// Runs the optimiser on the output, then reports as its start went.
    void optimizeOutput(const QString &outputPath);

    /// A cancellation point: true when the operation has been cancelled.
    bool cancellationPoint();
    /// The output path for an extension, reserved for this operation; none when it cannot be had.
    std::optional<QString> reserveOutputPath(const QString &extension);
    /// Gives up the reserved output path, which another program has taken meanwhile, and reserves
    /// the next free one.
    std::optional<QString> reserveNextOutputPath(const QString &extension);
    void didFinish(const QString &outputPath);
    void didFail(const QString &reason);
    void report(const Handler &handler, const KVPhotoOutcome &outcome);

    const QString m_imagePath;
    const qint64 m_serialNumber;
    const QString m_outputDirectoryPath;
    const std::shared_ptr<const KVBatchSettings> m_settings;
    const std::shared_ptr<KVOutputReservations> m_reservations;
    const Handler m_completionHandler;
    const Handler m_failureHandler;

    std::atomic<double> m_jpegQuality {0.8};
    // Shared with the posted report, which checks it again on the main thread.
    const std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_reported {false};
    // Whether a file now stands at the reserved output path.
    std::atomic<bool> m_outputWritten {false};
    mutable std::mutex m_mutex;
    std::shared_ptr<platform::ChildProcess> m_optimizationProcess;
    std::optional<QString> m_outputPath;
    std::function<void(int)> m_cancellationPointObserver;
    int m_cancellationPoints = 0;
};
