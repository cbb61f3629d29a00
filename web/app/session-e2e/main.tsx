// A page for end-to-end runs of the session and the sign-in screens, until the main window's root mounts them.
import { createRoot } from "react-dom/client";
import "./page.css";
import { captureStartInvite } from "../../shell/session/start-invite.ts";
import { SessionProvider } from "../../shell/session/SessionProvider.tsx";
import { SessionTestPage } from "./SessionTestPage.tsx";

captureStartInvite();
createRoot(document.getElementById("root")!).render(
  <SessionProvider>
    <SessionTestPage />
  </SessionProvider>,
);
