/* A header of the fixtures' own folder. */
