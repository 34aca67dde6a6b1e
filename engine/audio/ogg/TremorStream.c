/*
 * Wraps the integer Vorbis decoder's file API behind an opaque struct that records the channel
 * count and rate at open. Once ov_open succeeds the decoder owns the FILE, so from then on cleanup
 * goes through ov_clear rather than fclose.
 */
#include "engine/audio/ogg/TremorStream.h"

#include <stdio.h>
#include <stdlib.h>

#include <tremor/ivorbisfile.h>

struct brisk_tremor_stream {
    OggVorbis_File vf;
    int channels;
    long rate;
};

brisk_tremor_stream* brisk_tremor_open(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return NULL;
    brisk_tremor_stream* s = (brisk_tremor_stream*)calloc(1, sizeof *s);
    if (!s) {
        fclose(f);
        return NULL;
    }
    /* On success the decoder owns the file and closes it in ov_clear. */
    if (ov_open(f, &s->vf, NULL, 0) < 0) {
        fclose(f);
        free(s);
        return NULL;
    }
    vorbis_info* info = ov_info(&s->vf, -1);
    /* ov_clear here also closes the file, because the decoder already owns it. */
    if (!info) {
        ov_clear(&s->vf);
        free(s);
        return NULL;
    }
    s->channels = info->channels;
    s->rate = info->rate;
    return s;
}

void brisk_tremor_close(brisk_tremor_stream* s) {
    if (!s) return;
    ov_clear(&s->vf);
    free(s);
}

int brisk_tremor_channels(brisk_tremor_stream* s) { return s->channels; }

long brisk_tremor_rate(brisk_tremor_stream* s) { return s->rate; }

long long brisk_tremor_total(brisk_tremor_stream* s) { return (long long)ov_pcm_total(&s->vf, -1); }

long brisk_tremor_read(brisk_tremor_stream* s, char* buffer, int len) {
    /* The bitstream section reported by ov_read is discarded; only the byte count or error code is
       returned. */
    int section = 0;
    return ov_read(&s->vf, buffer, len, &section);
}

int brisk_tremor_seek(brisk_tremor_stream* s, long long frame) { return ov_pcm_seek(&s->vf, (ogg_int64_t)frame); }
