// Fixture layer list.
#define ZV_GAME_REGISTRATIONS(X) \
    X(zvType_Listed) \

