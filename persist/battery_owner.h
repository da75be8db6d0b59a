// Who the shared battery file saves/save.srm belongs to: save.srm.owner
// beside it holds the SHA-256 of the image that wrote it, as 64 hexadecimal
// digits and a line break. The record covers the file and its backup, which
// only the owner ever writes. A file without a record (every save written
// before there were records) belongs to nobody yet. A record that is there
// but cannot be read as one tells nothing about the owner, so the file is
// nobody's to take while it stands.
#pragma once
#include <cstdint>
#include <string>

enum class battery_owner { nobody, this_image, another_image, unusable };

std::string battery_owner_path(const std::string& battery_file);
// Whose the file is, judged against the image's digest: nobody without a
// record; unusable for a record that is empty, malformed, longer than one
// line or too large, unreadable, or anything but a file (also a link leading
// nowhere), with what is wrong in *problem (when given). Byte-order marks,
// blanks and line breaks around the digits and capital digits are read past.
// It is never opened unless it is a regular file.
battery_owner battery_owner_of(const std::string& battery_file, const uint8_t image_sha256[32],
                               std::string* problem = nullptr);
// Records the image as the owner (crash-safely; nothing is written when the
// record already names it). False with the reason when it cannot be written.
bool battery_owner_record(const std::string& battery_file, const uint8_t image_sha256[32], std::string* reason);
