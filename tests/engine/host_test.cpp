/*
 * Registers a recorder as the handler for a static method named by class, method and signature,
 * then calls through the registry and checks what the recorder received. All three parts must
 * match exactly for a call to arrive.
 */
#include "engine/host.h"

#include <gtest/gtest.h>

using engine::HostRecorder;
using engine::HostRegistry;

TEST(HostRegistry, CallsTheMethodRegisteredUnderClassNameAndSignature) {
    HostRegistry registry;
    HostRecorder recorder;
    recorder.install(registry, "a/B", "openURL", "(Ljava/lang/String;)V");
    EXPECT_TRUE(registry.callStatic("a/B", "openURL", "(Ljava/lang/String;)V", {"moreshow"}));
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].args, std::vector<std::string>{"moreshow"});
}

TEST(HostRegistry, ALookupThatFindsNothingDoesNothing) {
    HostRegistry registry;
    HostRecorder recorder;
    recorder.install(registry, "a/B", "openURL", "(Ljava/lang/String;)V");
    // Wrong class, wrong method, wrong signature: each a quiet no-op.
    EXPECT_FALSE(registry.callStatic("a/C", "openURL", "(Ljava/lang/String;)V", {"x"}));
    // Differs from the registered name only in letter case, which is enough to miss.
    EXPECT_FALSE(registry.callStatic("a/B", "openUrl", "(Ljava/lang/String;)V", {"x"}));
    EXPECT_FALSE(registry.callStatic("a/B", "openURL", "()V"));
    EXPECT_TRUE(recorder.calls().empty());
}
