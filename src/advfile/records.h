/*
** The byte layout of the compiled file's records: sizes, and the encoders and
** decoders between the in-memory records and their little-endian file form.
** Text references are pool offsets in memory already, so they are stored as
** they are; the reader checks them against the stored pool afterwards.
*/
#ifndef KQM_ADVFILE_RECORDS_H
#define KQM_ADVFILE_RECORDS_H

#include "world/world.h"

enum {
    LOCATION_BYTES = 56,
    OBJECT_BYTES = 20,
    SHOW_BYTES = 8,
    WORD_BYTES = 10,
    LINE_BYTES = 82,
    OFFSET_BYTES = 4,
    /* the settings block: five int16, the two keys, prompt, image path */
    SETTINGS_BYTES = 5 * 2 + 2 + 16 + 32,
    TITLES_BYTES = 64 + 64 /* title and status line, from 2.3 on */
};

void encode_location(unsigned char *p, const LocationRec *l);
void decode_location(const unsigned char *p, LocationRec *l);
void encode_object(unsigned char *p, const ObjectRec *o);
void decode_object(const unsigned char *p, ObjectRec *o);
void encode_show(unsigned char *p, const ShowRec *s);
void decode_show(const unsigned char *p, ShowRec *s);
void encode_word(unsigned char *p, const WordRec *w);
void decode_word(const unsigned char *p, WordRec *w);
void encode_line(unsigned char *p, const ScriptLine *s);
void decode_line(const unsigned char *p, ScriptLine *s);
void encode_settings(unsigned char *p, const Settings *s);
void decode_settings(const unsigned char *p, Settings *s);
void encode_titles(unsigned char *p, const Settings *s);
void decode_titles(const unsigned char *p, Settings *s);

#endif
