#include "JpegRepack.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <jpeglib.h>

namespace optimizer {

namespace {

// libjpeg reports errors through `error_exit`, which must not return. It jumps back to the
// session below; libjpeg's own frames have no unwind tables, so an exception could not pass them.
struct ErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings (corrupt or truncated data) are counted by libjpeg and judged by the caller.
void silent(j_common_ptr) { }

enum class Refusal {
    none,
    unreadable,
    warnings,
    trailingData,
    checkFailed,
};

const char *describe(Refusal refusal)
{
    switch (refusal) {
    case Refusal::none:
        return "";
    case Refusal::unreadable:
        return "not a readable JPEG";
    case Refusal::warnings:
        return "corrupt or truncated JPEG data";
    case Refusal::trailingData:
        return "data after the end of the image";
    case Refusal::checkFailed:
        return "the repacked file does not hold the same image";
    }
    return "";
}

constexpr int candidateCount = 2; // baseline, progressive

// One rewritten file, written on a thread of its own with its own error manager.
struct Candidate
{
    ErrorManager error;
    jpeg_compress_struct writer;
    bool writerMade;
    bool written;
    unsigned char *output;
    unsigned long outputSize;
};

// Every piece of libjpeg state of one repack. It lives on the heap and holds only plain values,
// so that it keeps its contents across a jump out of libjpeg and can be cleaned up afterwards.
struct Session
{
    ErrorManager error;
    jpeg_decompress_struct source;
    jpeg_decompress_struct check;
    bool sourceMade;
    bool checkMade;
    jvirt_barray_ptr *coefficients;
    Candidate candidates[candidateCount];
    int best;
    Refusal refusal;

    ~Session()
    {
        if (checkMade)
            jpeg_destroy_decompress(&check);
        if (sourceMade)
            jpeg_destroy_decompress(&source);
        for (Candidate &candidate : candidates) {
            if (candidate.writerMade)
                jpeg_destroy_compress(&candidate.writer);
            std::free(candidate.output);
        }
    }
};

void saveEveryMarker(j_decompress_ptr info)
{
    jpeg_save_markers(info, JPEG_COM, 0xFFFF);
    for (int app = 0; app < 16; ++app)
        jpeg_save_markers(info, JPEG_APP0 + app, 0xFFFF);
}

bool onlyPadding(const JOCTET *bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Writes the coefficients of `session.source` as a new file with the markers of the original.
// The library's own JFIF and Adobe markers are switched off: the original's are copied verbatim.
// Candidates are written at the same time: each only reads the source, whose coefficients are all
// in memory by now, so reading them changes nothing that another writer could see.
void writeCandidate(Session &session, int index)
{
    Candidate &candidate = session.candidates[index];
    jpeg_std_error(&candidate.error.manager);
    candidate.error.manager.error_exit = errorExit;
    candidate.error.manager.output_message = silent;
    candidate.writer.err = &candidate.error.manager;
    if (setjmp(candidate.error.jump))
        return;
    jpeg_create_compress(&candidate.writer);
    candidate.writerMade = true;
    jpeg_copy_critical_parameters(&session.source, &candidate.writer);
    candidate.writer.optimize_coding = TRUE;
    candidate.writer.write_JFIF_header = FALSE;
    candidate.writer.write_Adobe_marker = FALSE;
    if (index == 1)
        jpeg_simple_progression(&candidate.writer);
    jpeg_mem_dest(&candidate.writer, &candidate.output, &candidate.outputSize);
    jpeg_write_coefficients(&candidate.writer, session.coefficients);
    for (jpeg_saved_marker_ptr marker = session.source.marker_list; marker; marker = marker->next)
        jpeg_write_marker(&candidate.writer, marker->marker, marker->data, marker->data_length);
    jpeg_finish_compress(&candidate.writer);
    candidate.written = true;
}

// Writes every candidate, each on its own thread (the first on this one); true when all were
// written.
bool writeCandidates(Session &session)
{
    std::vector<std::thread> threads;
    for (int index = 1; index < candidateCount; ++index) {
        try {
            threads.emplace_back(writeCandidate, std::ref(session), index);
        } catch (const std::system_error &) {
            writeCandidate(session, index); // no thread to be had: one after the other
        }
    }
    writeCandidate(session, 0);
    for (std::thread &thread : threads)
        thread.join();
    for (const Candidate &candidate : session.candidates) {
        if (!candidate.written)
            return false;
    }
    return true;
}

bool sameMarkers(const jpeg_decompress_struct &a, const jpeg_decompress_struct &b)
{
    jpeg_saved_marker_ptr x = a.marker_list;
    jpeg_saved_marker_ptr y = b.marker_list;
    for (; x && y; x = x->next, y = y->next) {
        if (x->marker != y->marker || x->original_length != y->original_length
            || x->data_length != y->data_length || std::memcmp(x->data, y->data, x->data_length) != 0)
            return false;
    }
    return !x && !y;
}

bool sameCoefficients(Session &session, jvirt_barray_ptr *checkCoefficients)
{
    jpeg_decompress_struct &a = session.source;
    jpeg_decompress_struct &b = session.check;
    if (a.image_width != b.image_width || a.image_height != b.image_height
        || a.num_components != b.num_components || a.jpeg_color_space != b.jpeg_color_space)
        return false;
    for (int ci = 0; ci < a.num_components; ++ci) {
        const jpeg_component_info &ca = a.comp_info[ci];
        const jpeg_component_info &cb = b.comp_info[ci];
        if (ca.component_id != cb.component_id || ca.h_samp_factor != cb.h_samp_factor
            || ca.v_samp_factor != cb.v_samp_factor || ca.width_in_blocks != cb.width_in_blocks
            || ca.height_in_blocks != cb.height_in_blocks || !ca.quant_table || !cb.quant_table
            || std::memcmp(
                   ca.quant_table->quantval, cb.quant_table->quantval, sizeof ca.quant_table->quantval)
                != 0)
            return false;
        for (JDIMENSION row = 0; row < ca.height_in_blocks; ++row) {
            JBLOCKARRAY rowA = (*a.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&a), session.coefficients[ci], row, 1, FALSE);
            JBLOCKARRAY rowB = (*b.mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(&b), checkCoefficients[ci], row, 1, FALSE);
            if (std::memcmp(rowA[0], rowB[0], ca.width_in_blocks * sizeof(JBLOCK)) != 0)
                return false;
        }
    }
    return true;
}

// Reads the smaller candidate back and compares it with the original.
bool checkCandidate(Session &session)
{
    jpeg_create_decompress(&session.check);
    session.checkMade = true;
    const Candidate &best = session.candidates[session.best];
    jpeg_mem_src(&session.check, best.output, best.outputSize);
    saveEveryMarker(&session.check);
    session.error.manager.num_warnings = 0;
    jpeg_read_header(&session.check, TRUE);
    jvirt_barray_ptr *checkCoefficients = jpeg_read_coefficients(&session.check);
    return session.error.manager.num_warnings == 0 && sameMarkers(session.source, session.check)
        && sameCoefficients(session, checkCoefficients);
}

// The body of a repack. Any libjpeg error jumps back here and ends it with `unreadable`, or
// with `checkFailed` once the candidates exist.
void run(Session &session, const Bytes &original)
{
    jpeg_std_error(&session.error.manager);
    session.error.manager.error_exit = errorExit;
    session.error.manager.output_message = silent;
    session.source.err = &session.error.manager;
    session.check.err = &session.error.manager;
    session.refusal = Refusal::unreadable;
    if (setjmp(session.error.jump)) {
        if (session.refusal == Refusal::none)
            session.refusal = Refusal::checkFailed;
        return;
    }

    jpeg_create_decompress(&session.source);
    session.sourceMade = true;
    jpeg_mem_src(&session.source, original.data(), static_cast<unsigned long>(original.size()));
    saveEveryMarker(&session.source);
    jpeg_read_header(&session.source, TRUE);
    session.coefficients = jpeg_read_coefficients(&session.source);
    if (session.error.manager.num_warnings != 0) {
        session.refusal = Refusal::warnings;
        return;
    }
    // Reading the coefficients has consumed the stream up to its end marker; whatever follows
    // (a second image, an appended archive) would not survive the repack.
    if (!onlyPadding(session.source.src->next_input_byte, session.source.src->bytes_in_buffer)) {
        session.refusal = Refusal::trailingData;
        return;
    }

    if (!writeCandidates(session)) {
        session.refusal = Refusal::checkFailed;
        return;
    }
    session.best = session.candidates[1].outputSize < session.candidates[0].outputSize ? 1 : 0;
    session.refusal = Refusal::none;
    if (!checkCandidate(session))
        session.refusal = Refusal::checkFailed;
}

} // namespace

Result repackJpeg(const Bytes &original)
{
    if (original.size() < 4)
        return Result::refusedBecause(describe(Refusal::unreadable));
    // Zero-initialised: every flag false, every pointer null.
    auto session = std::make_unique<Session>();
    run(*session, original);
    if (session->refusal != Refusal::none)
        return Result::refusedBecause(describe(session->refusal));
    const unsigned char *best = session->candidates[session->best].output;
    const unsigned long size = session->candidates[session->best].outputSize;
    if (size >= original.size())
        return {Status::notSmaller, {}, {}};
    return {Status::smaller, Bytes(best, best + size), {}};
}

} // namespace optimizer
