#pragma once

// The page's side of the media layer (library_page.js), as C calls.
extern "C" {
void page_present(const unsigned char *rgba, int x, int y, int w, int h);
int page_next_event(int *fields);
double page_now();
void page_sleep(int ms);
// game: 1 for a saved game, 0 for the settings.
void page_files_saved(int game);
// 1 while the archive's bytes before end have not arrived yet.
int page_archive_pending(int end);
void page_game_ended();
void page_fullscreen();
// 1 when the page granted a step of the stepped clock (and takes it), 0
// when none is granted yet, -1 when the page's clock is not stepped.
int page_take_step();
void page_channel_play(int channel, int id, const short *samples, int frames, int channels, int rate, int volume);
int page_channel_playing(int channel);
void page_channel_halt(int channel);
void page_chunk_forget(int id);
int page_music_load(const unsigned char *bytes, int length);
int page_music_play(int id, int loop);
void page_music_halt();
void page_music_pause(int pause);
int page_music_state();
void page_music_volume(int volume);
void page_music_free(int id);
// How many areas of the display were put on the page so far (Video.cpp).
unsigned page_presented_areas();
}
