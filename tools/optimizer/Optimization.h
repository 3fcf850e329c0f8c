#pragma once

#include <string>
#include <vector>

namespace optimizer {

using Bytes = std::vector<unsigned char>;

/// What became of one file's contents.
enum class Status {
    /// `data` holds an equivalent file that is smaller than the original.
    smaller,
    /// The file is fine but nothing smaller was found; it stays as it is.
    notSmaller,
    /// The file is damaged, truncated, or uses something this program does not rewrite; it stays
    /// as it is.
    refused,
};

struct Result
{
    Status status = Status::refused;
    Bytes data;
    /// Why a file was refused, for the diagnostic output.
    std::string reason;

    static Result refusedBecause(std::string why) { return {Status::refused, {}, std::move(why)}; }
};

} // namespace optimizer
