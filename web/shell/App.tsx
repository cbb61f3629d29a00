/** The main window's root. */
export function App() {
  return (
    <main data-root="main" className="flex h-screen items-center justify-center bg-zinc-900 text-zinc-100">
      <h1 className="text-2xl font-semibold">Murvela — chat de voz com os amigos</h1>
    </main>
  );
}
