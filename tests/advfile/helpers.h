// Shared pieces of the compiled-file tests: gzip file reading and writing,
// little-endian builders, and a world built in code with a little of every table.
// Plain files and temporary folders come from the common test support.
#ifndef KQM_TEST_ADVFILE_HELPERS_H
#define KQM_TEST_ADVFILE_HELPERS_H

#include "support/support.h"

#include <string>

std::string read_gzip(const std::string &path); // uncompressed content
void write_gzip(const std::string &path, const std::string &bytes);

void add_i16(std::string &s, int v);
void add_u32(std::string &s, unsigned v);
int i16_at(const std::string &s, size_t at);
unsigned u32_at(const std::string &s, size_t at);

void fresh_world();        // pool allocated, world empty
void build_sample_world(); // locations 0..2, shows, objects, words, scripts, settings

// 1 when the world is as init_world left it.
bool world_is_empty();
// 1 when every text reference of the world lies inside the loaded pool.
bool refs_are_sound();

#endif
