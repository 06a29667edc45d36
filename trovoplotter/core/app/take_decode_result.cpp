// First step of every frame: taking over what the pending decode job delivered.
#include <trovoplotter/core/app/decode_jobs.hpp>

#include <support/utf8.hpp>

#include <utility>

namespace trovoplotter {

void take_decode_result(PlotterApp& app) {
    if (!app.pending_job) return;
    DecodeResult result = DataSetHandle{};
    const support::ReceiveStatus status = app.pending_job->receiver.try_receive(result);
    if (status == support::ReceiveStatus::Empty) return;

    const std::filesystem::path path = std::move(app.pending_job->path);
    const std::size_t index = app.pending_job->index;
    app.pending_job.reset();

    if (status == support::ReceiveStatus::Disconnected) {
        // The job ended without a word (it cannot normally: even a failure is sent). Leave the
        // decoding state anyway, since the modal would otherwise block the window for good.
        app.message = "Decoding " + support::utf8::to_lossy(path.native()) + " ended without a result.";
        return;
    }
    if (!result.ok()) {
        app.message = support::utf8::to_lossy(result.error());
        return;
    }
    app.decode_cache.insert_or_assign(path.native(), std::move(result).value());
    if (app.selected_file == index) app.activate_decoded(index);
}

}  // namespace trovoplotter
