/*
** What the section handlers remember between lines for the whole compilation
** (the record whose text is being collected), and the decimal reader they share
** with the script line compiler.  Private to the compiler.
*/
#ifndef KQM_COMPILER_STATE_H
#define KQM_COMPILER_STATE_H

struct CompilerState {
    int open_show;     /* 0: none */
    int open_location; /* -1: none */
    int open_object;   /* 0: none */
    int show_text_started;
    int location_text_started;
    int object_text_started;
    int include_depth;    /* include files being read right now */
    int includes_opened;  /* include files opened in this compilation */
    long long bytes_read; /* source bytes read in this compilation */
    int trouble;          /* SOURCE_* bits of compiler.h */
};

extern CompilerState compiler_state;

/* Leading blanks (a tab is no blank), an optional sign, then digits up to the
   first other byte; 0 without digits.  Saturates far above 16 bits instead of
   overflowing, so range checks refuse huge numbers; callers narrow to 16 bits
   where the field is. */
long parse_number(const char *text);

/* A handler's return when a table cannot be enlarged: the compilation stops
   reading, and says so once. */
int out_of_memory(void);

#endif
