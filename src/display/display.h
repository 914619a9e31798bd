/*
** The location display and the fixed outputs of the dialogue pane, kept apart
** from the game loop so that the script actions can draw without a loop of files.
*/
#ifndef KQM_DISPLAY_H
#define KQM_DISPLAY_H

int describe_location(int location, int full);
int show_location_text(int location);
int show_inventory(void);
int show_examine(int object);
int show_message(int n);
int show_sysmsg(int n);
int present_show(int n);

#endif
