#ifndef BRISK_TREMOR_STREAM_H
#define BRISK_TREMOR_STREAM_H

/* The integer Ogg Vorbis decoder behind a small C interface. The decoder is
 * linked into one object whose only global symbols are these functions: its
 * own symbols carry the same names as those of the floating-point Vorbis
 * library that the module player loads, and would otherwise replace them. */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct brisk_tremor_stream brisk_tremor_stream;

/* Opens a file; null when it cannot be opened or is no Ogg Vorbis stream. */
brisk_tremor_stream* brisk_tremor_open(const char* path);
void brisk_tremor_close(brisk_tremor_stream* s);
int brisk_tremor_channels(brisk_tremor_stream* s);
long brisk_tremor_rate(brisk_tremor_stream* s);
/* Total PCM frames of the stream; negative when unknown. */
long long brisk_tremor_total(brisk_tremor_stream* s);
/* Decodes up to len bytes of 16-bit native-endian interleaved samples;
 * returns the bytes written, 0 at the end, negative on a decoding error. */
long brisk_tremor_read(brisk_tremor_stream* s, char* buffer, int len);
/* Moves to a PCM frame; 0 on success. */
int brisk_tremor_seek(brisk_tremor_stream* s, long long frame);

#ifdef __cplusplus
}
#endif

#endif
