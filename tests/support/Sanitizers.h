#pragma once
// QUORVEL_OWN_ALLOCATOR is 1 when a sanitizer replaces malloc: figures about what
// glibc's heap keeps or gives back mean nothing then.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_OWN_ALLOCATOR 1
#endif
#endif
