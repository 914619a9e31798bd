/*
** The source compiler: the reader of adventure sources with its comments,
** includes, scrambling and accent conversion, the section handlers that fill the
** world, and the script line compiler of the event and action lists.
*/
#ifndef KQM_COMPILER_H
#define KQM_COMPILER_H

#include "world/world.h"

#include <cstdio>

/* Bounds on what a source may cost, far above any real adventure (its texts must
   fit a 256 KiB pool): the bytes read from one file and from all files of a
   compilation, and the include files opened in all. */
enum { INCLUDE_DEPTH_MAX = 32, INCLUDE_FILES_MAX = 1024 };
enum { SOURCE_FILE_BYTES_MAX = 8 << 20, SOURCE_TOTAL_BYTES_MAX = 64 << 20 };

extern "C" int error(const char *line, int code, int line_number, const char *path);

int read_source(FILE *file, const char *path);
int include_source(const char *path);
void rot13_line(char *line);
void convert_charset(char *line, char charset);
void utf8_to_cp437(char *line);  /* in place: CharSet=u */
void reset_compiler_state(void); /* the handlers' open records, for a fresh compile */

/* What kept a compilation from reading its whole source, as bits: a file cut at a
   bound of the bytes or include files read, a file that could not be read to its
   end (a read error, or a file that blocked), no memory for the tables.  Each is
   an error of the source; tools report it and programs end with a failure status. */
enum { SOURCE_CUT = 1, SOURCE_UNREADABLE = 2, SOURCE_NO_MEMORY = 4 };
int source_trouble(void);

int read_system_line(char *line, char *charset);
int read_sysmsg_line(char *line);
int read_direction_line(char *line);
int read_show_line(char *line);
int read_location_line(char *line);
int read_object_line(char *line);
int read_message_line(char *line);
int read_word_line(char *line, WordTable *table);
int read_vars_line(char *line);

int compile_script_line(char *line, ScriptList *list);
int add_block_marker(char kind, ScriptList *list);
int compile_line_body(char *text, char kind, ScriptList *list);
/* Section header i ("[System]" ...) in the order they are tried, nullptr past the end. */
const char *section_header(int i);
/* Keyword i of the condition (1) or action (0) table in table order, nullptr past
   the end: for tools that explain what a script line meant. */
const char *script_keyword(int condition, int i);

#endif
