package com.qn.Interface;

/** The callback interface the game hands to the SDK, as the game expects it. */
public interface NativeCallback {
    void onResult(int adState);
}
